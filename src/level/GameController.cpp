/*
 * Decides how a ride ends and carries out what follows: coins and stars, panels, sounds, ads, the
 * unlock and the freeze. Win and loss calls meet in beginResult, where decided_ lets only the
 * first result of an attempt through. They then show their panel and arm wait, which stops the
 * clock half a second later. newAttempt clears that state so the ride can be decided again. Close
 * belongs to the start of the level instead: it ends the intro and calls the play screen's
 * ObjectiveFunction.
 */
#include "level/GameController.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "economy/Coins.h"
#include "level/CameraAnimationManager.h"
#include "level/GamePlayUIController.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <string>

namespace {

constexpr float kFreezeDelay = 0.5f;  // seconds of simulation time between the result and the freeze
constexpr int kResultPlacement = 2;   // interstitial placement of the result panels
constexpr int kLastLevelIndex = 9;    // a win below it unlocks the next level

// Exactly one tier for any health fraction: at most 0.34 one star, below 1 two, 1 (or more) three.
int starsFor(float health) {
    if (health <= 0.34f) return 1;
    if (health < 1.0f) return 2;
    return 3;
}

const char* tierLogLine(int stars) {
    switch (stars) {
        case 1:
            return "34f";
        case 2:
            return "68f";
        default:
            return "1";
    }
}

}  // namespace

void GameController::describe(Fields& f) {
    f("SuccessPanel", SuccessPanel)("Steer", Steer)("LowBattery", LowBattery)("FailPanel", FailPanel)(
        "SuccessPanel1", SuccessPanel1)("NextButton", NextButton)("Replay", Replay)(
        "ReplayLevel10", ReplayLevel10)("star1", star1)("star2", star2)("star3", star3)(
        "starparticles", starparticles)("scoreCoins", scoreCoins)("bikeContsroll", bikeContsroll)("a", a);
    f.handler("LevelSuccessFunc", &GameController::LevelSuccessFunc)
        .handler("LevelSuccessFunc1", &GameController::LevelSuccessFunc1)
        .handler("LeveFailFunc", &GameController::LeveFailFunc)
        .handler("Close", &GameController::Close);
}

void GameController::start() {
    Constant::resetConstant();
    Constant::collision = 1;
}

// Callers that get false must stop before paying or showing a panel. LevelSuccessFunc can ignore
// the answer because it has tested decided_ itself.
bool GameController::beginResult(bool success) {
    if (decided_) return false;
    decided_ = true;
    succeeded_ = success;
    level::setShown(Steer, false);
    level::setShown(LowBattery, false);
    BikeControl::sound = true;
    if (BikeControl* bike = riddenBike(scene())) level::setShown(bike->sounds, false);
    if (AudioManager* audio = AudioManager::instance.get()) {
        audio->StopBgMusic();
        if (success)
            audio->PlayLevelSuccessSound();
        else
            audio->PlayLevelFailSound();
    }
    return true;
}

// Must run before wait, which puts Constant::health back to 1 and would turn every win into three
// stars. A health of 0.34 pays 50 coins, 0.5 pays 100 and 1 pays 150.
int GameController::payReward(bool logTier) {
    const int stars = starsFor(Constant::health);
    if (logTier) Log::info("{}", tierLogLine(stars));
    const int coins = 50 * stars;
    prefs().setInt("CoinsController", economy::addedCoins(prefs().getInt("CoinsController", 0), coins));
    if (Text* text = scoreCoins.get()) text->setText(std::to_string(coins));
    Constant::SetStars(Constant::levelControllerVar, stars);
    level::setShown(stars == 1 ? star1 : stars == 2 ? star2 : star3, true);
    return stars;
}

void GameController::requestResultAds() {
    if (prefs().getInt("RemoveAds", 0) != 0) return;
    if (AdService* ads = runtime().system<AdService>()) {
        ads->showInterstitial(kResultPlacement);
        ads->showBigBanner(AdService::BannerSide::Right);
    }
}

void GameController::LevelSuccessFunc() {
    if (decided_) return;
    level::setShown(Steer, false);
    // After a no-touch contact parking wins nothing; the contact's failure, due within 1.5 s, gives
    // the attempt its panel and its freeze, so this schedules no freeze that could come first.
    if (!Constant::SuccessandFail) return;
    beginResult(true);
    payReward(true);
    Log::info("LevelSuccessFunction");
    level::setShown(SuccessPanel, true);
    const int unlocked = prefs().getInt("LevelController", 0);
    // Only a win on the newest open level unlocks another. With 4 stored, winning index 3 stores
    // 5, while replaying index 2 changes nothing because 3 is not 4.
    if (Constant::levelControllerVar < kLastLevelIndex && Constant::levelControllerVar + 1 == unlocked)
        prefs().setInt("LevelController", unlocked + 1);
    requestResultAds();
    invoke(&GameController::wait, kFreezeDelay);
}

// Unlike LevelSuccessFunc, this win does not look at Constant::SuccessandFail and unlocks no
// level.
void GameController::LevelSuccessFunc1() {
    if (!beginResult(true)) return;
    a = payReward(false);
    Log::info("LevelSuccessFunction");
    level::setShown(ReplayLevel10, true);
    level::setShown(NextButton, false);
    level::setShown(Replay, false);
    level::setShown(SuccessPanel, true);
    invoke(&GameController::wait, kFreezeDelay);
    requestResultAds();
}

void GameController::LeveFailFunc() {
    if (!beginResult(false)) return;
    invoke(&GameController::wait, kFreezeDelay);
    Log::info("LevelFailFunction");
    level::setShown(FailPanel, true);
    requestResultAds();
    if (Analytics* analytics = runtime().system<Analytics>())
        analytics->levelFailed("LevelFail", std::to_string(Constant::levelControllerVar));
}

// A win is reported here, half a second late, while LeveFailFunc reports a loss at once.
// Cancelling this call drops the report, the health reset and the freeze together.
void GameController::wait() {
    if (succeeded_)
        if (Analytics* analytics = runtime().system<Analytics>())
            analytics->levelCompleted("LevelComplete", std::to_string(Constant::levelControllerVar));
    Constant::health = 1.0f;
    runtime().clock().setTimeScale(0);
}

void GameController::Close() {
    Constant::time = true;
    // Closing the intro also cancels its pending steps, which would set Constant::time back to
    // false.
    if (CameraAnimationManager* intro = scene().findObjectOfType<CameraAnimationManager>()) intro->close();
    GamePlayUIController* screen = scene().findObjectOfType<GamePlayUIController>();
    if (!screen) screen = GamePlayUIController::instance.get();
    if (screen) screen->ObjectiveFunction();
}

// Does not restart a clock that wait has already stopped, and leaves the result panels as they
// are; the caller has to see to both.
void GameController::newAttempt() {
    decided_ = false;
    succeeded_ = false;
    // A freeze still pending from the last result would stop the revived ride.
    cancelInvoke(&GameController::wait);
}
