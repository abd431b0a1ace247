#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class MainMenuUIController;

// On the first launch, once the privacy notice is confirmed, offers the three control modes once;
// the stored "ControlModeChoice" records that the choice was made.
class FirstRunControlMode : public Behaviour {
public:
    static constexpr const char* kChoiceKey = "ControlModeChoice";

    Ref<GameObject> FirstRunModePanel;
    Ref<MainMenuUIController> menu;  // runs the chosen mode; default: the scene's menu

    void describe(Fields& f) override;
    void start() override;
    // Waits for the notice's confirmation, which may come during this visit.
    void update() override;

    // 0 simple buttons, 1 steering wheel, 2 tilt.
    void Choose(int mode);
    void ChooseSimple() { Choose(0); }
    void ChooseSteer() { Choose(1); }
    void ChooseAccel() { Choose(2); }

private:
    bool offered_ = false;
};
