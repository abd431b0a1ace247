// The gameplay screen's buttons: pause and resume, restart, next level, home, the settings with the
// control and light modes, and the revive.
#include "level/GamePlayUIController.h"

#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "level/RainLook.h"
#include "menus/AudioManager.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/AdService.h"
#include "state/Constant.h"

namespace {

// Shared by all levels: restart and next level load this same scene, and
// Constant::levelControllerVar decides what it is set up as.
constexpr const char* kGameplayScene = "SmallCity (Touch) 1";
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kBootScene = "Boot";
constexpr float kRearmDelay = 1;  // seconds of simulation time before a mode change lets the clock run
constexpr float kReviveSeconds = 120;

// Night ambient: hue 0.12, saturation 0.12, value 0.23.
const Color kNightAmbient{0.23f, 0.2223f, 0.2024f, 1};

}  // namespace

void GamePlayUIController::Pause() {
    // The back key reaches the pause button under a result panel, whose buttons are all taken.
    if (const GameController* results = gameController_.get(); results && results->decided()) return;
    level::setShown(Low_Battery, false);
    if (AudioManager* a = sound()) a->StopAllSounds();
    level::setShown(SteeringImage, false);
    // Both switches are needed: the flag holds the level clock, the time scale stops the
    // simulation. Resume() turns both back on.
    Constant::time = false;
    level::setShown(PausePanel, true);
    setTimeScale(0);
    if (AdService* a = ads()) {
        a->showInterstitial(3);
        a->showBigBanner(AdService::BannerSide::Right);
    }
}

void GamePlayUIController::Resume() {
    // Settles the volume by the sound switch. The music below is started whatever the switch says.
    soundBySwitch();
    // Pause() hides the wheel in every mode, so it is brought back just for mode 1, steering.
    if (Constant::ControlModeDecider == 1) level::setShown(SteeringImage, true);
    if (AudioManager* a = sound()) {
        a->PlayButtonSound();
        a->PlayBgSound();
    }
    Constant::time = true;
    if (AdService* a = ads()) a->hideBigBanner();
    level::setShown(PausePanel, false);
    setTimeScale(1);
}

void GamePlayUIController::PauseRestart() {
    soundBySwitch();
    if (Constant::ControlModeDecider == 1 || Constant::ControlModeDecider == 2) {
        level::setShown(LeftButton, false);
        level::setShown(RightButton, false);
    }
    applyControlMode({"PauseReStart     Simple", "PauseReStart     Steer", "PauseReStart     accel"});
    // The pause left the flag down and the scale at 0; both are restored before the load so the
    // new scene doesn't inherit a frozen clock.
    Constant::time = true;
    setTimeScale(1);
    // The steps after this still use the current scene's objects, so they count on loadScene()
    // returning before that scene is gone.
    loadGameplayScene();
    level::setShown(Loading, true);
    if (AudioManager* a = sound()) {
        a->PlayButtonSound();
        a->PlayBgSound();
    }
    if (AdService* a = ads()) a->hideBigBanner();
}

void GamePlayUIController::Restart() {
    if (AudioManager* a = sound()) a->PlayButtonSound();
    soundBySwitch();
    Constant::time = true;
    setTimeScale(1);
    if (AdService* a = ads()) a->hideBigBanner();
    loadGameplayScene();
    level::setShown(Loading, true);
}

void GamePlayUIController::NextLevel() {
    if (AudioManager* a = sound()) a->PlayButtonSound();
    setTimeScale(1);
    Constant::time = true;
    Log::info("counter");
    // Raised before the load because the new screen reads the index as it wakes up.
    Constant::levelControllerVar += 1;
    if (AdService* a = ads()) a->hideBigBanner();
    // From index 8 the value becomes 9 and the last level loads. From 9 it becomes 10, the free
    // ride's index, and nothing is loaded here.
    if (Constant::levelControllerVar <= 9) loadGameplayScene();
}

void GamePlayUIController::Home() {
    Constant::exit = true;
    if (AudioManager* a = sound()) a->PlayButtonSound();
    Constant::time = true;
    if (AdService* a = ads()) a->hideBigBanner();
    // Asks for the scene file first, so a build without the menu lands in the boot scene.
    if (runtime().assets().sceneFile(kMenuScene)) {
        runtime().loadScene(kMenuScene);
    } else {
        Log::info("GamePlayUIController: there is no {} scene; going to {} instead", kMenuScene, kBootScene);
        runtime().loadScene(kBootScene);
    }
}

void GamePlayUIController::loadGameplayScene() { runtime().loadScene(kGameplayScene); }

// Leads from the pause panel to a chooser, from which ControllModes() opens the control settings
// and GamePlayModes() the light settings. back2() returns from the light settings to the chooser.
void GamePlayUIController::Settings() {
    level::setShown(PausePanel, false);
    level::setShown(Modes2Panel, true);
}

void GamePlayUIController::ControllModes() {
    setTimeScale(0);
    level::setShown(PausePanel, false);
    level::setShown(SettingImage, true);
    level::setShown(Modes2Panel, false);
}

void GamePlayUIController::GamePlayModes() {
    setTimeScale(0);
    level::setShown(Modes2Panel, false);
    level::setShown(PausePanel, false);
    level::setShown(DayNightPanel, true);
}

// Opens the same panel as GamePlayModes() but stops just the level clock; the time scale is left
// as it was.
void GamePlayUIController::ModeButtonClicked() {
    Constant::time = false;
    level::setShown(DayNightPanel, true);
}

void GamePlayUIController::Simple() { changeControlMode(0); }
void GamePlayUIController::Steering() { changeControlMode(1); }
void GamePlayUIController::Accel() { changeControlMode(2); }

// Exactly one tick and one of the three Constant flags end up on. Mode 1, for example, hides both
// arrow buttons and keeps OrignalBrake; mode 2 hides them too and swaps in Brake.
void GamePlayUIController::changeControlMode(int mode) {
    level::setShown(Simple_tick, mode == 0);
    level::setShown(Steer_tick, mode == 1);
    level::setShown(Acc_tick, mode == 2);
    Constant::ControlModeDecider = mode;
    // Counts simulation time, so a mode picked during a pause doesn't start the clock there. Once
    // back1() sets the scale to 1, wait() follows a second later and raises Constant::time.
    invoke(&GamePlayUIController::wait, kRearmDelay);
    Constant::Simple = mode == 0;
    Constant::Steer = mode == 1;
    Constant::Accel = mode == 2;
    level::setShown(LeftButton, mode == 0);
    level::setShown(RightButton, mode == 0);
    // The wheel itself comes back on resume in its own mode.
    if (mode != 1) level::setShown(SteeringImage, false);
    level::setShown(OrignalBrake, mode != 2);
    level::setShown(Brake, mode == 2);
}

void GamePlayUIController::DayMode() { changeLightMode(false, false); }
void GamePlayUIController::NightMode() { changeLightMode(true, false); }
// The rain (with the night it brings) shows from the next load of the scene.
void GamePlayUIController::RainMode() { changeLightMode(true, true); }

void GamePlayUIController::changeLightMode(bool night, bool rain) {
    // Both choices live outside this object and so survive a scene load; the next start() reads
    // ModeDecider to bring the night back.
    Constant::ModeDecider = night;
    RainLook::chosen = rain;
    level::setShown(Loading, true);
    invoke(&GamePlayUIController::wait, kRearmDelay);
    if (AudioManager* a = sound()) a->PlayBgSound();
    setTimeScale(1);
    Constant::time = true;
    level::setShown(DayNightPanel, false);
    level::setShown(SettingImage, false);
    // Choosing rain leaves the present sky alone, as its night half is applied by start() after
    // the next load.
    if (!rain) applyLook(night);
}

// Changes the renderer's live settings, so the effect needs no reload. Without a render system
// nothing happens.
void GamePlayUIController::applyLook(bool night) {
    RenderSystem* render = runtime().system<RenderSystem>();
    if (!render) return;
    RenderSettings& look = render->settings();
    const std::size_t entry = night ? 1 : 0;
    // Night needs at least two skies: with one in the list, entry 1 is out of range and the
    // built-in night sky steps in. Ambient light and night glow are set either way.
    if (entry < skybox.size()) {
        look.sky = skybox[entry];
    } else {
        Log::error(
            "GamePlayUIController on \"{}\": skybox has no {} sky (entry {}); the built-in one is used",
            gameObject().name(), night ? "night" : "day", entry);
        look.sky = night ? SkyMaterial::night() : SkyMaterial::day();
    }
    look.ambient = night ? kNightAmbient : Color::white();
    look.nightLights = night ? 1.0f : 0.0f;  // lit windows and lamp heads glow at night
}

void GamePlayUIController::back() {
    setTimeScale(1);
    level::setShown(Modes2Panel, false);
}

// Closes the control settings and lets the simulation run. The wheel is shown here because
// changeControlMode() hides it for other modes but doesn't show it for its own.
void GamePlayUIController::back1() {
    soundBySwitch();
    if (Constant::ControlModeDecider == 1) level::setShown(SteeringImage, true);
    setTimeScale(1);
    level::setShown(PausePanel, false);
    level::setShown(SettingImage, false);
    if (AdService* a = ads()) a->hideBigBanner();
}

void GamePlayUIController::back2() {
    level::setShown(Modes2Panel, true);
    level::setShown(DayNightPanel, false);
}

void GamePlayUIController::wait() { Constant::time = true; }

void GamePlayUIController::Revive() {
    if (AudioManager* a = sound()) a->PlayButtonSound();
}

void GamePlayUIController::RewardAfterVideo() {
    // Comes before the simulation resumes: while the old result stands, Pause() is refused and a
    // new result wouldn't count.
    startNewAttempt();
    level::setShown(LevelFailPanel, false);
    setTimeScale(1);
    setBattery(1);
    // A fixed allowance that replaces the remaining time, independent of the level's own limit: a
    // level set to 100 seconds also continues with 120.
    TimeLeft = kReviveSeconds;
    soundBySwitch();
    level::setShown(ReviveHealth_Panel, false);
}

// Does nothing when start() found no results controller; being virtual, it can be replaced by a
// subclass.
void GamePlayUIController::startNewAttempt() {
    if (GameController* results = gameController_.get()) results->newAttempt();
}

void GamePlayUIController::ReviveCancel() { level::setShown(RevivePanel, false); }
