#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class BonusButton;

// The daily-gift panel: one button per entry of the series, and the coin shower of a tap.
class BonusPanel_ViewPresenter : public Behaviour {
public:
    // The phrase key of a spent gift's text.
    static constexpr const char* kCollected = "Collected";

    std::vector<Ref<BonusButton>> _bonusButtonList;  // in the order of the manager's entries
    Ref<GameObject> _coinShowerParticles;            // optional

    void describe(Fields& f) override;
    // Gives each button its index in the list, and marks the gifts taken before.
    void start() override;

    // Enables the gift's button and clears its text.
    void Activate_Bonus_Button(int buttonId);
    // A tap on an enabled gift: adds its coins, disables it and lets the coins rain.
    void Avail_Bonus(BonusButton& button);
    void Close_Bonus_Panel();

private:
    // Writes "Collected" on a spent gift's text, so that it does not read as one still to come.
    void markCollected(BonusButton& button);
};
