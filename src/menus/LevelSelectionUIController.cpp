/*
 * Carries the player's choice from the level list into the gameplay scene. Choosing a level only
 * records its index; Play requests the scene, puts up the loading overlay and the ads, and
 * schedules wait() to clear them. Back swaps the list for the bike display and the coin bar.
 */
#include "menus/LevelSelectionUIController.h"

#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "menus/MenuAds.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/KeyValueStore.h"
#include "state/Constant.h"

using L = LevelSelectionUIController;

namespace {
constexpr const char* kGameplayScene = "SmallCity (Touch) 1";
constexpr float kLevelTime = 70;   // seconds, until the gameplay screen sets the level's own
constexpr float kLoadingTime = 5;  // seconds
}  // namespace

void LevelSelectionUIController::describe(Fields& f) {
    f("LevelSelectionImage", LevelSelectionImage)("upperbar", upperbar)("MainMenuBike", MainMenuBike)(
        "LoadingAfterClickPlayButton", LoadingAfterClickPlayButton);
    f.handler("GoingToSelectLevel", &L::GoingToSelectLevel)
        .handler("LevelSelectionPlayButton", &L::LevelSelectionPlayButton)
        .handler("BackButton", &L::BackButton)
        .handler("wait", &L::wait);
}

void LevelSelectionUIController::GoingToSelectLevel(int select) {
    // Nothing loads here, so a later choice simply replaces an earlier one before Play.
    counter = select;
    Constant::levelControllerVar = select;
}

void LevelSelectionUIController::LevelSelectionPlayButton() {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayButtonSound();
    runtime().loadScene(kGameplayScene);
    level::setShown(LoadingAfterClickPlayButton, true);
    Constant::timeIncrease = kLevelTime;
    // A null result skips the interstitial and the big banner alike; the scene load and the
    // overlay do not depend on it.
    if (AdService* ads = menus::adsUnlessRemoved(*this)) {
        ads->showInterstitial(1);
        ads->showBigBanner(AdService::BannerSide::Right);
    }
    invoke(&L::wait, kLoadingTime);
}

void LevelSelectionUIController::BackButton() {
    if (AudioManager* a = AudioManager::instance.get()) a->PlayButtonSound();
    level::setShown(upperbar, true);
    level::setShown(LevelSelectionImage, false);
    level::setShown(MainMenuBike, true);
}

void LevelSelectionUIController::wait() {
    // Asks the runtime for the service directly instead of through adsUnlessRemoved(), so the
    // result of that check cannot keep the banner from being hidden.
    if (AdService* ads = runtime().system<AdService>()) ads->hideBigBanner();
    level::setShown(LoadingAfterClickPlayButton, false);
}
