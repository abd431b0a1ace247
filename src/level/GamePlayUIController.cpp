#include "level/GamePlayUIController.h"

#include "platform/core/Fields.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

void GamePlayUIController::describe(Fields& f) {
    f("RevivePanel", RevivePanel)("PausePanel", PausePanel)("Low_Battery", Low_Battery)(
        "LevelFailPanel", LevelFailPanel)("Objectives", Objectives)("Recharging_Particles", Recharging_Particles)(
        "Loading", Loading)("SteeringImage", SteeringImage)("LeftButton", LeftButton)("RightButton", RightButton)(
        "OrignalBrake", OrignalBrake)("Brake", Brake)("SettingImage", SettingImage)("DayNightPanel", DayNightPanel)(
        "Modes2Panel", Modes2Panel)("Simple_tick", Simple_tick)("Acc_tick", Acc_tick)("Steer_tick", Steer_tick)(
        "Store", Store)("ErrorPopup", ErrorPopup)("timerHide", timerHide)("Healthhhhh", Healthhhhh)(
        "ChargingFullPopup", ChargingFullPopup)("RefuelingPopup", RefuelingPopup)("LowCharging", LowCharging)(
        "health", health)("healthh", healthh)("Refueling", Refueling)("skybox", skybox)("TimerText", TimerText)(
        "counter", counter)("totalcoins", totalcoins)("TimeLeft", TimeLeft);
    f("_Home", _Home)("_Next", _Next)("_Back", _Back)("_Time", _Time)("_Collision", _Collision)(
        "_Resume", _Resume)("_Replay", _Replay)("_Control_Mode", _Control_Mode)("_Level_Success", _Level_Success)(
        "_Level_Fail", _Level_Fail)("_Level_Success_Restart", _Level_Success_Restart)(
        "_Level_Fail_Restart", _Level_Fail_Restart)("_Level_Fail_Home", _Level_Fail_Home)("_Skip", _Skip)(
        "_Level_Success_Home", _Level_Success_Home)("_Rewarded", _Rewarded)("_Total", _Total)("_Sec", _Sec)(
        "_Sec1", _Sec1)("_Sec2", _Sec2)("_Last_level_Restart", _Last_level_Restart)("_1Objective", _1Objective)(
        "_2Objective", _2Objective)("_3Objective", _3Objective)("_4Objective", _4Objective)(
        "_5Objective", _5Objective)("_6Objective", _6Objective)("_7Objective", _7Objective)(
        "_8Objective", _8Objective)("_9Objective", _9Objective)("_10Objective", _10Objective)(
        "_Objective1", _Objective1)("_Objective2", _Objective2)("_Objective3", _Objective3)(
        "_Objective4", _Objective4)("_Objective5", _Objective5)("_Objective6", _Objective6)(
        "_Objective7", _Objective7)("_Objective8", _Objective8)("_Objective9", _Objective9)(
        "_Objective10", _Objective10)("_Paused", _Paused)("_Loading", _Loading)("_Revive", _Revive);
    f("OneTime", OneTime)("failOnetime", failOnetime)("ReviveHealth_Panel", ReviveHealth_Panel);
    using G = GamePlayUIController;
    f.handler("ObjectiveFunction", &G::ObjectiveFunction)
        .handler("ObjectiveCancel", &G::ObjectiveCancel)
        .handler("Sec30", &G::Sec30)
        .handler("Sec60", &G::Sec60)
        .handler("Sec90", &G::Sec90)
        .handler("TimePopupCross", &G::TimePopupCross)
        .handler("TimePopupCross1", &G::TimePopupCross1)
        .handler("Pause", &G::Pause)
        .handler("Resume", &G::Resume)
        .handler("PauseRestart", &G::PauseRestart)
        .handler("Restart", &G::Restart)
        .handler("NextLevel", &G::NextLevel)
        .handler("Home", &G::Home)
        .handler("Settings", &G::Settings)
        .handler("ControllModes", &G::ControllModes)
        .handler("GamePlayModes", &G::GamePlayModes)
        .handler("ModeButtonClicked", &G::ModeButtonClicked)
        .handler("Simple", &G::Simple)
        .handler("Steering", &G::Steering)
        .handler("Accel", &G::Accel)
        .handler("DayMode", &G::DayMode)
        .handler("NightMode", &G::NightMode)
        .handler("RainMode", &G::RainMode)
        .handler("back", &G::back)
        .handler("back1", &G::back1)
        .handler("back2", &G::back2)
        .handler("Revive", &G::Revive)
        .handler("RewardAfterVideo", &G::RewardAfterVideo)
        .handler("RewardedVideoComplete", &G::RewardedVideoComplete)
        .handler("ReviveCancel", &G::ReviveCancel)
        .handler("Change_Language", &G::Change_Language)
        .handler("Update_Text", &G::Update_Text);
}

void GamePlayUIController::awake() {}
void GamePlayUIController::start() {}
void GamePlayUIController::fixedUpdate() {}
void GamePlayUIController::ObjectiveFunction() {}
void GamePlayUIController::ObjectiveCancel() {}
void GamePlayUIController::Charging() {}
void GamePlayUIController::Sec30() {}
void GamePlayUIController::Sec60() {}
void GamePlayUIController::Sec90() {}
void GamePlayUIController::TimePopupCross() {}
void GamePlayUIController::TimePopupCross1() {}
void GamePlayUIController::Pause() {}
void GamePlayUIController::Resume() {}
void GamePlayUIController::PauseRestart() {}
void GamePlayUIController::Restart() {}
void GamePlayUIController::NextLevel() {}
void GamePlayUIController::Home() {}
void GamePlayUIController::Settings() {}
void GamePlayUIController::ControllModes() {}
void GamePlayUIController::GamePlayModes() {}
void GamePlayUIController::ModeButtonClicked() {}
void GamePlayUIController::Simple() {}
void GamePlayUIController::Steering() {}
void GamePlayUIController::Accel() {}
void GamePlayUIController::DayMode() {}
void GamePlayUIController::NightMode() {}
void GamePlayUIController::RainMode() {}
void GamePlayUIController::back() {}
void GamePlayUIController::back1() {}
void GamePlayUIController::back2() {}
void GamePlayUIController::wait() {}
void GamePlayUIController::Revive() {}
void GamePlayUIController::RewardAfterVideo() {}
void GamePlayUIController::ReviveCancel() {}
void GamePlayUIController::Change_Language(const std::string&) {}
void GamePlayUIController::Update_Text() {}
