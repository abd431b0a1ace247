#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/render/SkyMaterial.h"

#include <string>
#include <vector>

class AdService;
class AudioManager;
class BikeControl;
class GameController;
class Image;
class Text;

// The gameplay screen: level start-up and the objective panel, the clock and battery, charging,
// time extensions, pause, restart, next level, home, settings, control and light modes, revive and
// the captions.
class GamePlayUIController : public Behaviour {
public:
    static inline Ref<GamePlayUIController> instance;

    Ref<GameObject> RevivePanel;
    Ref<GameObject> PausePanel;
    Ref<GameObject> Low_Battery;
    Ref<GameObject> LevelFailPanel;
    std::vector<Ref<GameObject>> Objectives;            // objective panel per level index 0..9
    std::vector<Ref<GameObject>> Recharging_Particles;  // charging effect per bike index 0..4
    Ref<GameObject> Loading;
    Ref<GameObject> SteeringImage;
    Ref<GameObject> LeftButton, RightButton;
    Ref<GameObject> OrignalBrake, Brake;
    Ref<GameObject> SettingImage;
    Ref<GameObject> DayNightPanel;
    Ref<GameObject> Modes2Panel;
    Ref<GameObject> Simple_tick, Acc_tick, Steer_tick;
    Ref<GameObject> Store;       // time-extension offer
    Ref<GameObject> ErrorPopup;  // not enough coins
    Ref<GameObject> timerHide;
    Ref<GameObject> Healthhhhh;
    Ref<GameObject> ChargingFullPopup;
    Ref<GameObject> RefuelingPopup;
    Ref<GameObject> LowCharging;
    float health = 1.0f;              // not used
    Ref<Image> healthh;               // the battery bar; its fill is the battery level
    Ref<Image> Refueling;             // charging meter
    std::vector<SkyMaterial> skybox;  // 0 day, 1 night
    Ref<Text> TimerText;
    int counter = 0;  // not used
    Ref<Text> totalcoins;
    float TimeLeft = 62;  // seconds

    Ref<Text> _Home, _Next, _Back, _Time, _Collision, _Resume, _Replay, _Control_Mode, _Level_Success,
        _Level_Fail, _Level_Success_Restart, _Level_Fail_Restart, _Level_Fail_Home, _Skip,
        _Level_Success_Home, _Rewarded, _Total, _Sec, _Sec1, _Sec2, _Last_level_Restart, _1Objective,
        _2Objective, _3Objective, _4Objective, _5Objective, _6Objective, _7Objective, _8Objective,
        _9Objective, _10Objective, _Objective1, _Objective2, _Objective3, _Objective4, _Objective5,
        _Objective6, _Objective7, _Objective8, _Objective9, _Objective10, _Paused, _Loading, _Revive;

    bool OneTime = true;
    bool failOnetime = true;
    Ref<GameObject> ReviveHealth_Panel;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void fixedUpdate() override;
    // After every other start-up of the scene: the results controller's and the state's resets
    // would otherwise undo the level's clock flag, depending on where they stand in the scene.
    int startOrder() const override { return 1; }

    void ObjectiveFunction();
    void ObjectiveCancel();

    void Charging();
    void Sec30();
    void Sec60();
    void Sec90();
    void TimePopupCross();
    void TimePopupCross1();

    void Pause();
    void Resume();
    void PauseRestart();
    void Restart();
    void NextLevel();
    void Home();
    void Settings();
    void ControllModes();
    void GamePlayModes();
    void ModeButtonClicked();
    void Simple();
    void Steering();
    void Accel();
    void DayMode();
    void NightMode();
    void RainMode();
    void back();
    void back1();
    void back2();
    void wait();
    void Revive();
    void RewardAfterVideo();
    void RewardedVideoComplete() { RewardAfterVideo(); }
    void ReviveCancel();
    void Change_Language(const std::string& language);
    void Update_Text();
    // The phrase keys Update_Text writes, in its order.
    static std::vector<std::string> phraseKeys();

protected:
    // The clock's failure (time up or battery empty), handed to the scene's results controller.
    virtual void raiseLevelFailure();
    // A revive starts a new attempt for the results controller's one-result rule.
    virtual void startNewAttempt();

private:
    // The level the screen sets up: the stored index, or 0 when that is outside 0..10.
    int levelIndex_ = 0;
    Ref<GameController> gameController_;

    void setUpLevel();
    // The log line written for each control mode before it is applied again.
    struct ControlModeLines {
        const char* simple;
        const char* steering;
        const char* accel;
    };
    void applyControlMode(const ControlModeLines& lines);
    void buyTime(int coinsNeeded, float battery, float seconds, bool musicAfterResume);
    void writeTimer();
    void changeControlMode(int mode);
    void changeLightMode(bool night, bool rain);
    // The sky, ambient light and night glow of day or night.
    void applyLook(bool night);

    float battery() const;
    void setBattery(float fill);
    void setTimeScale(float scale);
    // The ad service when ads may be shown ("RemoveAds" is 0), else null.
    AdService* ads();
    static AudioManager* sound();
    // Master volume by the sound switch.
    static void soundBySwitch();
    // Background music and master volume on when the switch is on, else master volume off.
    static void musicBySwitch();
    void loadGameplayScene();
};
