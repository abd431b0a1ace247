/*
 * Keeps the coin display equal to the stored balance and runs a purchase through its dialogs. The
 * store holds the real balance; Constant::coins is a copy that refresh() renews every frame and
 * again before a price is compared. buyButtonClicked() hides the menu body and opens one of two
 * dialogs, and yes() or no() brings the body back.
 */
#include "menus/upperbar.h"

#include "level/LevelObjects.h"
#include "menus/BikeSelectionUI.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <string>

using U = upperbar;

void upperbar::describe(Fields& f) {
    f("coins", coins)("buyPopup", buyPopup)("Error", Error)("Bike2", Bike2)("Buy2", Buy2)("Price2", Price2)(
        "Bike3", Bike3)("Buy3", Buy3)("Price3", Price3)("Bike4", Bike4)("Buy4", Buy4)("Price4", Price4)(
        "Bike5", Bike5)("Buy5", Buy5)("Price5", Price5)("MenuBikes", MenuBikes);
    f.handler("buyButtonClicked", &U::buyButtonClicked).handler("yes", &U::yes).handler("no", &U::no);
}

void upperbar::start() {
    KeyValueStore& store = prefs();
    // Tests for the key rather than for zero, so a player who has spent everything does not get
    // the starting coins again.
    if (!store.hasKey("CoinsController")) store.setInt("CoinsController", kStartingCoins);
    refresh();
}

void upperbar::update() { refresh(); }

void upperbar::refresh() {
    Constant::coins = prefs().getInt("CoinsController", 0);
    if (Text* text = coins.get()) {
        std::string shown = std::to_string(Constant::coins);
        // Runs every frame, so the text is set only when the number has changed.
        if (text->text != shown) text->setText(std::move(shown));
    }
}

int upperbar::priceOfBikeUnderView() const {
    const BikeSelectionUI* page = scene().findObjectOfType<BikeSelectionUI>(true);
    return page ? page->priceOf(BikeSelectionUI::bikeNumber) : 0;
}

void upperbar::buyButtonClicked() {
    refresh();
    level::setShown(MenuBikes, false);
    // An exact balance is enough: 500 coins for a price of 500 goes on to the confirmation.
    if (Constant::coins < priceOfBikeUnderView()) {
        level::setShown(Error, true);
        return;
    }
    level::setShown(buyPopup, true);
}

void upperbar::yes() {
    level::setShown(MenuBikes, true);
    refresh();
    const int p = priceOfBikeUnderView();
    if (Constant::coins < p) return;
    const int b = BikeSelectionUI::bikeNumber;
    KeyValueStore& store = prefs();
    // The first bike is never sold, and a bike is never paid for twice (a second Yes of one dialog).
    if (BikeSelectionUI::owns(store, b)) {
        level::setShown(buyPopup, false);
        return;
    }
    store.setInt("CoinsController", store.getInt("CoinsController", 0) - p);
    refresh();

    const Ref<GameObject>* widgets[4][3] = {{&Buy2, &Price2, &Bike2},
                                            {&Buy3, &Price3, &Bike3},
                                            {&Buy4, &Price4, &Bike4},
                                            {&Buy5, &Price5, &Bike5}};
    // Row 0 belongs to bike index 1, so b must be 1 to 4 here; index 2 hides Buy3, Price3 and
    // Bike3.
    for (const Ref<GameObject>* o : widgets[b - 1]) level::setShown(*o, false);
    level::setShown(buyPopup, false);
    store.setInt(BikeSelectionUI::ownershipKey(b), 1);
    if (BikeSelectionUI* page = scene().findObjectOfType<BikeSelectionUI>(true)) page->Reset();
}

void upperbar::no() {
    level::setShown(MenuBikes, true);
    level::setShown(Error, false);
    level::setShown(buyPopup, false);
}
