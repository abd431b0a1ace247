/*
 * Runs the bike page: the arrows move one index through the bikes, and each move swaps the
 * displayed bike, its stat card and its lock widgets. The index lives in the static bikeNumber and
 * is copied to Constant::bikeIndex for the rest of the game. Ownership comes from the key-value
 * store; browsing uses flags cached by start() and Reset(), while Play asks the store itself.
 * Leaving the page, by Back or Play, is a matter of showing and hiding scene objects.
 */
#include "menus/BikeSelectionUI.h"

#include "level/BikeRotation.h"
#include "level/CameraController.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "menus/MenuAds.h"
#include "menus/upperbar.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/KeyValueStore.h"
#include "state/Constant.h"

#include <algorithm>

using B = BikeSelectionUI;

namespace {
// Silent when no sound player is alive, so the buttons work in a scene without one.
void buttonSound() {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayButtonSound();
}
}  // namespace

// Keys count from 1 while indexes count from 0: index 4 is stored under "Bike5". The bike2Lock to
// bike5Lock fields follow the same numbering.
std::string BikeSelectionUI::ownershipKey(int bikeIndex) { return "Bike" + std::to_string(bikeIndex + 1); }

bool BikeSelectionUI::owns(KeyValueStore& store, int bikeIndex, bool reportBad) {
    // The first bike needs no stored flag, so this test comes before the store is read. Any other
    // index outside 1..4 counts as not owned.
    if (bikeIndex == 0) return true;
    if (bikeIndex < 0 || bikeIndex >= kBikeCount) return false;
    const std::string key = ownershipKey(bikeIndex);
    const int flag = store.getInt(key, 0);
    // A flag of 2, for instance, is logged when reporting is on and still gives false below.
    if (reportBad && flag != 0 && flag != 1)
        Log::info("BikeSelectionUI: stored \"{}\" is {}, not 0 or 1; the bike stays locked", key, flag);
    return flag == 1;
}

void BikeSelectionUI::describe(Fields& f) {
    f("bikes", bikes)("bikesSpecifications", bikesSpecifications)("price", price)("bike2Lock", bike2Lock)(
        "bike3Lock", bike3Lock)("bike4Lock", bike4Lock)("bike5Lock", bike5Lock)("BikeLock2", BikeLock2)(
        "BikeLock3", BikeLock3)("BikeLock4", BikeLock4)("BikeLock5", BikeLock5)("Buy2", Buy2)("Buy3", Buy3)(
        "Buy4", Buy4)("Buy5", Buy5)("Bike2Price", Bike2Price)("Bike3Price", Bike3Price)(
        "Bike4Price", Bike4Price)("Bike5Price", Bike5Price);
    f("MainMenuPlayButton", MainMenuPlayButton)("BikeSelectionNextButton", BikeSelectionNextButton)(
        "RateUsButton", RateUsButton)("MoreAppsButton", MoreAppsButton)("BackButton", BackButton)(
        "ForwardArrow", ForwardArrow)("BackwardArrow", BackwardArrow)("Store", Store)("Option", Option)(
        "logo", logo)("removeAds", removeAds)("restore", restore)("BGimage", BGimage)(
        "MainMenuBike", MainMenuBike)("LevelSelectionImage", LevelSelectionImage)("upperbar", upperbar);
    f.handler("NextBike", &B::NextBike)
        .handler("PreviousBike", &B::PreviousBike)
        .handler("Back", &B::Back)
        .handler("Play", &B::Play)
        .handler("Reset", &B::Reset);
}

void BikeSelectionUI::awake() { level::setShown(BackwardArrow, false); }

void BikeSelectionUI::start() {
    // bikeNumber is static and outlives this object, so the card to open need not be the first
    // one.
    if (GameObject* card = level::entry(bikesSpecifications, bikeNumber)) card->setActive(true);
    KeyValueStore& store = prefs();
    // Only the start-up reports a bad flag; a purchase's re-read has nothing new to say.
    bike2Lock = owns(store, 1, true) ? 1 : 0;
    bike3Lock = owns(store, 2, true) ? 1 : 0;
    bike4Lock = owns(store, 3, true) ? 1 : 0;
    bike5Lock = owns(store, 4, true) ? 1 : 0;
}

// Call this after the store changes; until then the arrows show lock widgets by the old flags.
void BikeSelectionUI::Reset() {
    KeyValueStore& store = prefs();
    bike2Lock = owns(store, 1) ? 1 : 0;
    bike3Lock = owns(store, 2) ? 1 : 0;
    bike4Lock = owns(store, 3) ? 1 : 0;
    bike5Lock = owns(store, 4) ? 1 : 0;
}

bool BikeSelectionUI::cachedOwned(int b) const {
    switch (b) {
        case 0:
            return true;
        case 1:
            return bike2Lock == 1;
        case 2:
            return bike3Lock == 1;
        case 3:
            return bike4Lock == 1;
        case 4:
            return bike5Lock == 1;
        default:
            return false;
    }
}

// An index outside the list gives 0, so a caller cannot tell a missing price from a price of 0.
int BikeSelectionUI::priceOf(int b) const {
    if (b < 0 || b >= static_cast<int>(price.size())) return 0;
    return price[static_cast<std::size_t>(b)];
}

void BikeSelectionUI::NextBike() {
    buttonSound();
    // Undoes the hiding done at index 0. It comes before the step, which has the last word on the
    // arrows at either end.
    level::setShown(BackwardArrow, true);
    step(+1);
}

void BikeSelectionUI::PreviousBike() {
    buttonSound();
    level::setShown(ForwardArrow, true);
    step(-1);
}

void BikeSelectionUI::step(int by) {
    const int left = bikeNumber;
    // The arrows hide at the ends; a press that still arrives there (a script, a stale binding)
    // keeps the index in range.
    const int b = std::clamp(left + by, 0, kBikeCount - 1);
    // At index 4 a further step clamps back to 4. Going on would show that bike and then hide it
    // again, as the old and the new entry are the same.
    if (b == left) return;
    bikeNumber = b;
    // Keep both in step: other code, such as the character's choice of target, reads
    // Constant::bikeIndex and not bikeNumber.
    Constant::bikeIndex = b;
    // Each list is looked up on its own, so a missing entry in one leaves the other working.
    if (GameObject* o = level::entry(bikes, b)) o->setActive(true);
    if (GameObject* o = level::entry(bikesSpecifications, b)) o->setActive(true);
    if (GameObject* o = level::entry(bikes, left)) o->setActive(false);
    if (GameObject* o = level::entry(bikesSpecifications, left)) o->setActive(false);
    if (b == kBikeCount - 1) level::setShown(ForwardArrow, false);
    if (b == 0) level::setShown(BackwardArrow, false);

    // Going from 3 to 4 shows the widgets of index 4 if that bike is locked and hides those of 3.
    // Index 0 has no widgets, so arriving there only hides others.
    if (b >= 1) {
        showLockWidgets(b, !cachedOwned(b));
        if (left >= 1) showLockWidgets(left, false);
    } else {
        showLockWidgets(1, false);
        showLockWidgets(2, false);
    }
}

void BikeSelectionUI::showLockWidgets(int b, bool shown) {
    const Ref<GameObject>* widgets[4][3] = {{&BikeLock2, &Buy2, &Bike2Price},
                                            {&BikeLock3, &Buy3, &Bike3Price},
                                            {&BikeLock4, &Buy4, &Bike4Price},
                                            {&BikeLock5, &Buy5, &Bike5Price}};
    // Row 0 of the table belongs to index 1, hence the b - 1 below. Index 0 has no row and returns
    // here.
    if (b < 1 || b >= kBikeCount) return;
    for (const Ref<GameObject>* o : widgets[b - 1]) level::setShown(*o, shown);
}

// Restores the front page's widgets and hides this page's own. The chosen index is left alone, so
// the bike last viewed stays selected.
void BikeSelectionUI::Back() {
    level::setShown(removeAds, true);
    level::setShown(restore, true);
    level::setShown(logo, true);
    Constant::exit = true;
    buttonSound();
    level::setShown(BGimage, false);
    level::setShown(upperbar, true);
    if (CameraController* camera = scene().findObjectOfType<CameraController>(true))
        camera->cameraReverseAnimation();
    if (BikeRotation* turntable = scene().findObjectOfType<BikeRotation>(true)) turntable->setEnabled(true);
    level::setShown(BackButton, false);
    level::setShown(MainMenuPlayButton, true);
    level::setShown(BikeSelectionNextButton, false);
    level::setShown(RateUsButton, true);
    level::setShown(MoreAppsButton, true);
    level::setShown(ForwardArrow, false);
    level::setShown(BackwardArrow, false);
    level::setShown(Store, true);
    level::setShown(Option, true);
    // Hides all four sets, whichever bike was in view, so no lock or price is left over the front
    // page.
    for (int b = 1; b < kBikeCount; ++b) showLockWidgets(b, false);
    if (GameObject* card = level::entry(bikesSpecifications, bikeNumber)) card->setActive(false);
}

// Asks the store and not the cached flags, so a purchase counts even before Reset() has run.
void BikeSelectionUI::Play() {
    // A bike the player does not own is not taken into play: its buy flow comes up instead.
    if (!owns(prefs(), bikeNumber)) {
        ::upperbar* bar = upperbar ? upperbar->getComponent<::upperbar>() : nullptr;
        // Used when the field is empty or its object has no such component. The leading :: names
        // the class, which the member of the same name hides here.
        if (!bar) bar = scene().findObjectOfType<::upperbar>(true);
        Log::info("BikeSelectionUI: bike index {} is not owned; the buy dialog opens in place of the levels",
                  bikeNumber);
        if (bar) bar->buyButtonClicked();
        return;
    }
    // A null service only skips the ad; the level list opens either way.
    if (AdService* ads = menus::adsUnlessRemoved(*this)) ads->showInterstitial(1);
    buttonSound();
    level::setShown(MainMenuBike, false);
    level::setShown(upperbar, false);
    level::setShown(LevelSelectionImage, true);
}
