// The menu's start-up, the back key and the way from the front page into the bike page.
#include "menus/MainMenuUIController.h"

#include "level/BikeRotation.h"
#include "level/CameraController.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "menus/BikeSelectionUI.h"
#include "menus/MenuAds.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/KeyValueStore.h"
#include "state/Constant.h"

namespace {
constexpr float kBikesDelay = 0.4f;  // seconds after start-up
}  // namespace

const char* const MainMenuUIController::kLanguages[kLanguageCount] = {
    "Spanish",    "French", "Chinese", "Russian", "Hindi",  "Japanese",
    "Portuguese", "Arabic", "Korean",  "German",  "English"};

void MainMenuUIController::start() {
    KeyValueStore& store = prefs();
    if (store.getInt("GDRPEnable", 0) != 0) {
        level::setShown(GDPRPopup, false);
        if (AdService* ads = runtime().system<AdService>()) ads->start(true);
    } else {
        level::setShown(GDPRPopup, true);
    }

    // Only the first three cards: the scene decides how the last two start.
    for (int i = 0; i < 3; ++i)
        if (GameObject* card = level::entry(BikesSpecifications, i)) card->setActive(false);

    // Three separate tests, as the mode may be anything a script left in it.
    if (Constant::ControlModeDecider == 0) Simple();
    if (Constant::ControlModeDecider == 1) Steer();
    if (Constant::ControlModeDecider == 2) Accel();

    level::setShown(UnpressedSound, Constant::MuteManager);
    level::setShown(PressedSound, !Constant::MuteManager);

    enableTurntable();

    for (int b = 1; b < BikeSelectionUI::kBikeCount; ++b) {
        const std::string key = BikeSelectionUI::ownershipKey(b);
        if (!store.hasKey(key)) store.setInt(key, 0);
    }

    if (store.hasKey("Language")) {
        Change_Language(store.getString("Language", "English"));
    } else {
        store.setString("Language", "English");
        if (GameObject* tick = level::entry(Tick, kEnglishTick)) tick->setActive(true);
    }

    invoke(&MainMenuUIController::wait, kBikesDelay);
    if (Analytics* analytics = runtime().system<Analytics>()) analytics->designEvent("MainMenu");
    if (AdService* ads = menus::startedAds(*this)) ads->showBanner(0);
    backKeyTargetBefore_ = backKeyTarget();
}

void MainMenuUIController::lateUpdate() {
    // After every frame hook, so that a scene back button that took the key this frame, whichever
    // ran first, is seen here and the key does nothing more.
    const BackKeyTarget before = backKeyTargetBefore_;
    const InputSystem* input = runtime().system<InputSystem>();
    if (before != BackKeyTarget::None && input && input->backPressed() && backKeyTarget() == before) {
        if (before == BackKeyTarget::ExitDialog) {
            NoForEscape();
        } else {
            if (AdService* ads = menus::adsUnlessRemoved(*this)) ads->showInterstitial(0);
            level::setShown(MenuBikes, false);
            level::setShown(KeyEscapePopuP, true);
        }
    }
    backKeyTargetBefore_ = backKeyTarget();
}

MainMenuUIController::BackKeyTarget MainMenuUIController::backKeyTarget() const {
    if (!Constant::exit) return BackKeyTarget::None;
    // The exit dialog may lie over the privacy notice; a second press closes it.
    if (KeyEscapePopuP && KeyEscapePopuP->activeInHierarchy()) return BackKeyTarget::ExitDialog;
    // A panel or dialog hides the menu body; the daily gift's panel opens over the front page.
    if (MenuBikes && !MenuBikes->activeInHierarchy()) return BackKeyTarget::None;
    if (BonusPanel && BonusPanel->activeInHierarchy()) return BackKeyTarget::None;
    return BackKeyTarget::FrontPage;
}

void MainMenuUIController::wait() { level::setShown(Bikes, prefs().getInt("GDRPEnable", 0) == 1); }

void MainMenuUIController::Play() {
    const int b = BikeSelectionUI::bikeNumber;
    level::setShown(removeAds, false);
    level::setShown(restore, false);
    level::setShown(logo, false);
    enableTurntable();
    Constant::exit = false;
    level::setShown(BGimage, true);
    if (GameObject* card = level::entry(BikesSpecifications, b)) card->setActive(true);
    buttonSound();

    if (b >= 1 && b < BikeSelectionUI::kBikeCount) showLockOf(b, BikeSelectionUI::owns(prefs(), b));

    if (CameraController* camera = scene().findObjectOfType<CameraController>(true))
        camera->cameraAnimation();

    level::setShown(BikeSelectionNextButton, true);
    level::setShown(BackButton, true);
    level::setShown(ForwardArrow, true);
    level::setShown(MainMenuPlayButton, false);
    level::setShown(RateUsButton, false);
    level::setShown(MoreAppsButton, false);
    level::setShown(Store, false);
    level::setShown(Option, false);
    level::setShown(BackwardArrow, b > 0);

    if (b == 0) {
        for (const Ref<GameObject>* o : {&BikeLock2, &BikeLock3, &Buy2, &Buy3, &Bike2Price, &Bike3Price})
            level::setShown(*o, false);
    }
}

void MainMenuUIController::showLockOf(int bikeIndex, bool owned) {
    const Ref<GameObject>* widgets[4][3] = {{&BikeLock2, &Buy2, &Bike2Price},
                                            {&BikeLock3, &Buy3, &Bike3Price},
                                            {&BikeLock4, &Buy4, &Bike4Price},
                                            {&BikeLock5, &Buy5, &Bike5Price}};
    for (const Ref<GameObject>* o : widgets[bikeIndex - 1]) level::setShown(*o, !owned);
}

void MainMenuUIController::enableTurntable() {
    if (BikeRotation* turntable = scene().findObjectOfType<BikeRotation>(true)) turntable->setEnabled(true);
}

AudioManager* MainMenuUIController::sound() { return AudioManager::instance.get(); }

void MainMenuUIController::buttonSound() {
    if (AudioManager* a = sound()) a->PlayButtonSound();
}
