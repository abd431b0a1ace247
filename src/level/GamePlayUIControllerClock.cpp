// The gameplay screen's meters: the battery drain and the level timer every physics step, the
// charging step, and the time-extension offers with their messages.
#include "level/GamePlayUIController.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "platform/core/Clock.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDrainPerStep = 0.0003f;   // battery fill per physics step while the clock runs
constexpr float kChargePerFrame = 0.004f;  // battery fill per charging frame
constexpr int kFirstTimedLevel = 3;
constexpr int kFastMeterLevel = 3;  // the level whose charging meter runs four times as fast

const Color kYellow{1.0f, 0.92f, 0.016f, 1};
const Color kRed{1, 0, 0, 1};

}  // namespace

void GamePlayUIController::fixedUpdate() {
    if (totalcoins) totalcoins->setText(std::to_string(prefs().getInt("CoinsController", 0)));
    if (!Constant::time1) return;

    if (Constant::time) {
        setBattery(battery() - kDrainPerStep);
        const float fill = battery();
        if (fill > 0.3f) level::setShown(LowCharging, false);
        if (fill <= 0.25f) level::setShown(LowCharging, true);
        if (fill < 0.2f) level::setShown(LowCharging, false);

        if (levelIndex_ >= kFirstTimedLevel) {
            const float before = TimeLeft;
            TimeLeft -= clock().fixedDeltaTime();
            Constant::timelefttt = TimeLeft;
            writeTimer();
            // Only the step that crosses zero fails; a revive gives time again and re-arms it.
            if (before > 0 && TimeLeft <= 0) raiseLevelFailure();
        }
    }

    if (healthh && healthh->fillAmount <= 0 && failOnetime) {
        raiseLevelFailure();
        failOnetime = false;
    }
}

void GamePlayUIController::writeTimer() {
    Text* text = TimerText.get();
    if (!text) return;
    // Past zero (the few steps before the result freezes the scene) the display stays at 00:00.
    const int whole = std::max(0, static_cast<int>(TimeLeft));
    text->setText(fmt::format("{:02}:{:02}", whole / 60, whole % 60));
    if (TimeLeft > 30)
        text->setColor(Color::white());
    else if (TimeLeft > 10 && TimeLeft < 30)
        text->setColor(kYellow);
    else if (TimeLeft > 0 && TimeLeft < 10)
        text->setColor(kRed);
}

void GamePlayUIController::raiseLevelFailure() {
    if (GameController* results = gameController_.get()) results->LeveFailFunc();
}

void GamePlayUIController::Charging() {
    setBattery(battery() + kChargePerFrame);
    const Ref<GameObject> particles =
        Ref<GameObject>::of(level::entry(Recharging_Particles, Constant::bikeIndex));
    level::setShown(particles, true);
    level::setShown(LowCharging, false);
    level::setShown(RefuelingPopup, true);

    if (Image* meter = Refueling.get()) {
        meter->setFillAmount(meter->fillAmount + (levelIndex_ == kFastMeterLevel ? 0.08f : 0.02f));
        if (meter->fillAmount >= 1) meter->setFillAmount(0);
    }

    if (battery() >= 1) {
        Constant::time = false;
        Constant::Charging = false;
        level::setShown(RefuelingPopup, false);
        level::setShown(ChargingFullPopup, true);
        level::setShown(particles, false);
    }
}

void GamePlayUIController::Sec30() { buyTime(100, 0.4f, 30, false); }
void GamePlayUIController::Sec60() { buyTime(200, 0.75f, 60, true); }
void GamePlayUIController::Sec90() { buyTime(300, 1.0f, 90, false); }

// The offers only test the balance; they take no coins.
void GamePlayUIController::buyTime(int coinsNeeded, float fill, float seconds, bool musicAfterResume) {
    soundBySwitch();
    AudioManager* audio = sound();
    if (prefs().getInt("CoinsController", 0) < coinsNeeded) {
        if (BikeControl* bike = riddenBike(scene())) level::setShown(bike->sounds, false);
        if (audio) audio->StopBgMusic();
        level::setShown(ErrorPopup, true);
        return;
    }
    if (audio && !musicAfterResume) audio->PlayBgSound();
    setTimeScale(1);
    if (audio && musicAfterResume) audio->PlayBgSound();
    Constant::time = true;
    setBattery(fill);
    TimeLeft = seconds;
    OneTime = false;
    level::setShown(Store, false);
}

void GamePlayUIController::TimePopupCross() {
    musicBySwitch();
    Constant::time = true;
    setTimeScale(1);
    level::setShown(Store, false);
}

void GamePlayUIController::TimePopupCross1() {
    musicBySwitch();
    Constant::time = true;
    setTimeScale(1);
    level::setShown(ErrorPopup, false);
    level::setShown(ChargingFullPopup, false);
    level::setShown(Store, false);
}
