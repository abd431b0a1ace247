#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Text;

// The coin bar at the top of the menu and the purchase of the bike under view.
class upperbar : public Behaviour {
public:
    static constexpr int kStartingCoins = 1000;

    Ref<Text> coins;           // the balance, in decimal
    Ref<GameObject> buyPopup;  // "Would You Like To Buy This Bike"
    Ref<GameObject> Error;     // "You Dont Have Enough Coins"
    // Lock overlay, buy button and price label of bike index 1..4.
    Ref<GameObject> Bike2, Buy2, Price2, Bike3, Buy3, Price3, Bike4, Buy4, Price4, Bike5, Buy5, Price5;
    Ref<GameObject> MenuBikes;  // the menu body

    void describe(Fields& f) override;
    void start() override;
    void update() override;

    // A bike's buy button: the confirmation, or the not-enough-coins dialog.
    void buyButtonClicked();
    // Yes of the confirmation: buys the bike under view.
    void yes();
    // No of the confirmation; also closes the not-enough-coins dialog.
    void no();

private:
    // Copies the stored balance into Constant::coins and the text.
    void refresh();
    int priceOfBikeUnderView() const;
};
