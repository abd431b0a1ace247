/*
 * Prepares the gameplay screen for the level chosen in Constant::levelControllerVar and opens its
 * objective panel. awake() makes that index usable, then start() restores language, light and
 * control mode and lets setUpLevel() apply the level table's battery and time limit. Levels 0 to 9
 * queue ObjectiveFunction(), which freezes play behind a panel until ObjectiveCancel() releases
 * it; index 10, the free ride, queues nothing. Two switches govern the flow: Constant::time, a
 * flag for the level clock, and the runtime's time scale, which stops the simulation itself.
 * Captions are filled from one table of member pointers and phrase keys whenever the language
 * changes.
 */
#include "level/GamePlayUIController.h"

#include "bike/BikeControl.h"
#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "level/LevelTable.h"
#include "menus/AudioManager.h"
#include "menus/BikeSelectionUI.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/PhraseTable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Highest index with an objective phrase and a timer rule. Both tables below hold ten entries, so
// adding a level means extending them along with this value.
constexpr int kLastLevel = 9;
// Also the upper bound that awake() accepts; it has no entry in the two tables below, so code must
// branch off before indexing them with it.
constexpr int kFreeRide = 10;
constexpr float kObjectiveDelay = 9;  // seconds of simulation time after start-up

// What start-up does with the timer display of each level index 0..9.
enum class TimerDisplay { Hide, Leave, Show };
// Indices 4 to 9 show the timer, the same ones whose phrases name a limit in seconds; index 1
// keeps whatever the scene has. The phrases are text only: the limit that counts comes from the
// level table, so the two have to be changed together.
constexpr std::array<TimerDisplay, 10> kTimerDisplay = {
    TimerDisplay::Hide, TimerDisplay::Leave, TimerDisplay::Hide, TimerDisplay::Hide, TimerDisplay::Show,
    TimerDisplay::Show, TimerDisplay::Show,  TimerDisplay::Show, TimerDisplay::Show, TimerDisplay::Show};

// The objective sentence of each level index 0..9 (a phrase key).
constexpr std::array<const char*, 10> kObjectivePhrases = {
    "Just Park The Bike By Following Destination Arrows",
    "First Charge The Bike,Then Park It",
    "Be Careful, You Need To Repair The Bike From Garage,Then Park The Bike",
    "Charge The Bike From Pump Then Park The Bike Without Hitting Any Civilians And Careful From Traffic",
    "Repair The Bike From Garage Then Park The Bike Within 120 Sec Without Hitting Any Civilians From "
    "Traffic",
    "Recharge The Bike Then Park Within 120 Sec And Careful From Upcoming Traffic, Without Hitting Any "
    "Civilians",
    "Repair The Bike From Garage Then Park The Bike Within 150 Sec Without Hitting Any Civilians From "
    "Traffic",
    "Repair The Bike From Garage Then Park The Bike Within 105 Sec Without Hitting Any Civilians From "
    "Traffic",
    "Charge The Bike Then Park The Bike Within 120 Sec Without Hitting Any Civilians And Careful From "
    "Upcoming "
    "Traffic",
    "Repair The Bike From Garage Then Park The Bike Within 100 Sec Without Hitting Any Civilians From "
    "Traffic",
};

using Caption = Ref<Text> GamePlayUIController::*;
using G = GamePlayUIController;

// Every caption the phrase table fills, with its phrase key, in the order they are written.
const std::array<std::pair<Caption, const char*>, 43> kCaptions = {{
    {&G::_Next, "Next"},
    {&G::_Back, "Back"},
    {&G::_Time, "Time"},
    {&G::_Collision, "Collision"},
    {&G::_Resume, "Resume"},
    {&G::_Home, "Home"},
    {&G::_Replay, "Restart"},
    {&G::_Control_Mode, "Control Modes"},
    {&G::_Level_Success, "Level Success"},
    {&G::_Level_Fail, "Level Fail"},
    {&G::_Level_Success_Restart, "Restart"},
    {&G::_Level_Fail_Restart, "Restart"},
    {&G::_Level_Fail_Home, "Home"},
    {&G::_Skip, "Skip"},
    {&G::_Level_Success_Home, "Home"},
    {&G::_Rewarded, "Rewarded"},
    {&G::_Total, "Total"},
    {&G::_Sec, "Seconds"},
    {&G::_Sec1, "Seconds"},
    {&G::_Sec2, "Seconds"},
    {&G::_Last_level_Restart, "Restart"},
    {&G::_1Objective, "Objective"},
    {&G::_2Objective, "Objective"},
    {&G::_3Objective, "Objective"},
    {&G::_4Objective, "Objective"},
    {&G::_5Objective, "Objective"},
    {&G::_6Objective, "Objective"},
    {&G::_7Objective, "Objective"},
    {&G::_8Objective, "Objective"},
    {&G::_9Objective, "Objective"},
    {&G::_10Objective, "Objective"},
    {&G::_Objective1, kObjectivePhrases[0]},
    {&G::_Objective2, kObjectivePhrases[1]},
    {&G::_Objective3, kObjectivePhrases[2]},
    {&G::_Objective4, kObjectivePhrases[3]},
    {&G::_Objective5, kObjectivePhrases[4]},
    {&G::_Objective6, kObjectivePhrases[5]},
    {&G::_Objective7, kObjectivePhrases[6]},
    {&G::_Objective8, kObjectivePhrases[7]},
    {&G::_Objective9, kObjectivePhrases[8]},
    {&G::_Objective10, kObjectivePhrases[9]},
    {&G::_Paused, "PAUSED"},
    {&G::_Revive, "Revive"},
}};

}  // namespace

// The strings, not the member names, are what the visitor receives, so their odd spellings must
// stay in step with any data stored under them.
void GamePlayUIController::describe(Fields& f) {
    f("RevivePanel", RevivePanel)("PausePanel", PausePanel)("Low_Battery", Low_Battery)(
        "LevelFailPanel", LevelFailPanel)("Objectives", Objectives)(
        "Recharging_Particles", Recharging_Particles)("Loading", Loading)("SteeringImage", SteeringImage)(
        "LeftButton", LeftButton)("RightButton", RightButton)("OrignalBrake", OrignalBrake)("Brake", Brake)(
        "SettingImage", SettingImage)("DayNightPanel", DayNightPanel)("Modes2Panel", Modes2Panel)(
        "Simple_tick", Simple_tick)("Acc_tick", Acc_tick)("Steer_tick", Steer_tick)("Store", Store)(
        "ErrorPopup", ErrorPopup)("timerHide", timerHide)("Healthhhhh", Healthhhhh)(
        "ChargingFullPopup", ChargingFullPopup)("RefuelingPopup", RefuelingPopup)("LowCharging", LowCharging)(
        "health", health)("healthh", healthh)("Refueling", Refueling)("skybox", skybox)(
        "TimerText", TimerText)("counter", counter)("totalcoins", totalcoins)("TimeLeft", TimeLeft);
    f("_Home", _Home)("_Next", _Next)("_Back", _Back)("_Time", _Time)("_Collision", _Collision)(
        "_Resume", _Resume)("_Replay", _Replay)("_Control_Mode", _Control_Mode)(
        "_Level_Success", _Level_Success)("_Level_Fail", _Level_Fail)(
        "_Level_Success_Restart", _Level_Success_Restart)("_Level_Fail_Restart", _Level_Fail_Restart)(
        "_Level_Fail_Home", _Level_Fail_Home)("_Skip", _Skip)("_Level_Success_Home", _Level_Success_Home)(
        "_Rewarded", _Rewarded)("_Total", _Total)("_Sec", _Sec)("_Sec1", _Sec1)("_Sec2", _Sec2)(
        "_Last_level_Restart", _Last_level_Restart)("_1Objective", _1Objective)("_2Objective", _2Objective)(
        "_3Objective", _3Objective)("_4Objective", _4Objective)("_5Objective", _5Objective)(
        "_6Objective", _6Objective)("_7Objective", _7Objective)("_8Objective", _8Objective)(
        "_9Objective", _9Objective)("_10Objective", _10Objective)("_Objective1", _Objective1)(
        "_Objective2", _Objective2)("_Objective3", _Objective3)("_Objective4", _Objective4)(
        "_Objective5", _Objective5)("_Objective6", _Objective6)("_Objective7", _Objective7)(
        "_Objective8", _Objective8)("_Objective9", _Objective9)("_Objective10", _Objective10)(
        "_Paused", _Paused)("_Loading", _Loading)("_Revive", _Revive);
    f("OneTime", OneTime)("failOnetime", failOnetime)("ReviveHealth_Panel", ReviveHealth_Panel);
    // Makes these methods reachable by name. wait() is absent because it is scheduled through its
    // member pointer instead.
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

void GamePlayUIController::awake() {
    // The newest screen to wake up replaces the previous one here, so a reloaded scene points this
    // at its own controller.
    instance = Ref<GamePlayUIController>::of(this);
    // Before any start-up: the level group, the spawn point, the intro and the results all read the
    // index, so an impossible one (an edited store, a script) becomes the first level for all of them.
    if (Constant::levelControllerVar < 0 || Constant::levelControllerVar > kFreeRide) {
        Log::error("GamePlayUIController: level index {} is outside 0..{}; the level is set up as level 0",
                   Constant::levelControllerVar, kFreeRide);
        // Written back to the shared index, not just kept locally, so that other readers agree. An
        // index of 12 becomes 0 here; the clamp in setUpLevel() alone would have turned it into
        // 10, the free ride.
        Constant::levelControllerVar = 0;
    }
}

void GamePlayUIController::start() {
    if (auto* app = runtime().system<Application>()) app->setTargetFrameRate(300);
    failOnetime = true;
    // The reset comes before everything that writes to Constant below. time1 is raised right after
    // it, and setUpLevel() lowers it again for the free ride, so these steps can't be swapped.
    Constant::resetConstant();
    Constant::time1 = true;

    KeyValueStore& store = prefs();
    // A stored language is applied to the captions at once. On a first run the default is merely
    // stored, and this start-up leaves the captions with the text they already have.
    if (store.hasKey("Language"))
        Change_Language(store.getString("Language", "English"));
    else
        store.setString("Language", "English");

    BikeControl::sound = false;
    // Day needs no call: the scene's own sky and ambient light stand unless night was chosen
    // before the load.
    if (Constant::ModeDecider) applyLook(true);

    // Looked up once and kept; Pause() and startNewAttempt() both allow for the scene having none.
    gameController_ = Ref<GameController>::of(scene().findObjectOfType<GameController>(true));
    // Besides setting buttons and flags, this queues wait(), which raises Constant::time after one
    // simulated second.
    applyControlMode({"Start     Simple", "Start     Steering", "Start     Accel"});
    // Pause() and the objective panel set the scale to 0. The delayed calls count simulation time,
    // so at that scale they would not come due.
    setTimeScale(1);
    setUpLevel();
    // Has to follow setUpLevel(), which may replace timeIncrease: a table limit of 120 starts the
    // countdown at 120, while a level without a limit starts from the value already there.
    TimeLeft = Constant::timeIncrease;
    // The bike page opens on the first bike when the menu comes back; the ridden bike stays chosen.
    BikeSelectionUI::bikeNumber = 0;
    if (auto* analytics = runtime().system<Analytics>()) analytics->designEvent("GamePlay");
}

void GamePlayUIController::setUpLevel() {
    // After this, levelIndex_ is within 0..10 and later code relies on it, whatever happens to the
    // shared index; NextLevel(), for one, raises that while this screen is still up.
    levelIndex_ = std::clamp(Constant::levelControllerVar, 0, kFreeRide);  // made sound at wake-up

    std::string error;
    const std::optional<LevelTable> table = LevelTable::load(runtime().assets(), error);
    // Null both when the table failed to load and when it lacks this index. Either case is logged
    // and play goes on with defaults, so each use of setup below tests it first.
    const LevelSetup* setup = table ? table->find(levelIndex_) : nullptr;
    if (!table)
        Log::error("{}; level {} keeps a time limit of {} s and the scene's battery", error, levelIndex_,
                   Constant::timeIncrease);
    else if (!setup)
        Log::error(
            "{} has no entry for level index {}; it keeps a time limit of {} s and the scene's battery",
            LevelTable::kFile, levelIndex_, Constant::timeIncrease);
    // The free ride shows no battery and drains none: the bar keeps what the scene gives it.
    if (setup && levelIndex_ != kFreeRide) setBattery(setup->startBattery);

    // Leaves before the objective is queued and before kTimerDisplay is indexed, which index 10
    // would overrun.
    if (levelIndex_ == kFreeRide) {
        level::setShown(Healthhhhh, false);
        level::setShown(timerHide, false);
        Constant::time1 = false;
        return;
    }
    // The nine seconds also put this after the wait() queued by start(), due at one second. Were
    // it to run first, wait() would raise Constant::time again behind the open panel.
    invoke(&GamePlayUIController::ObjectiveFunction, kObjectiveDelay);
    // An absent limit differs from a limit of zero: without one, timeIncrease keeps its earlier
    // value.
    if (setup && setup->timeLimit) Constant::timeIncrease = *setup->timeLimit;
    const TimerDisplay display = kTimerDisplay[static_cast<std::size_t>(levelIndex_)];
    if (display != TimerDisplay::Leave) level::setShown(timerHide, display == TimerDisplay::Show);

    // Checked now so that a missing panel is logged at start-up and not nine seconds into play;
    // ObjectiveFunction() copes with the gap itself.
    if (!level::entry(Objectives, levelIndex_))
        Log::error(
            "GamePlayUIController on \"{}\": Objectives has no panel for level index {}; play starts "
            "without it",
            gameObject().name(), levelIndex_);
}

void GamePlayUIController::ObjectiveFunction() {
    Constant::time = false;
    // MuteManager reads the other way round from its name: true means sound is on. Levels 0 to 9
    // take the other branch and fall silent while their panel is up, whatever the switch says.
    if (levelIndex_ == kFreeRide && Constant::MuteManager) {
        if (AudioManager* a = sound()) {
            a->PlayBgSound();
            a->PlayAllSounds();
        }
    } else if (AudioManager* a = sound()) {
        a->StopAllSounds();
    }
    // The method is also a named handler, so it can run before the nine seconds are over. Dropping
    // the queued call keeps it from freezing play a second time.
    cancelInvoke(&GamePlayUIController::ObjectiveFunction);
    if (levelIndex_ > kLastLevel) return;

    GameObject* panel = level::entry(Objectives, levelIndex_);
    if (!panel) {
        // Nothing to dismiss, so a pause here could never end: go straight on to riding.
        ObjectiveCancel();
        return;
    }
    // From here no simulation time passes, so delayed calls can't reopen play; it takes
    // ObjectiveCancel() or another method that sets the scale back to 1.
    setTimeScale(0);
    panel->setActive(true);
    if (AdService* a = ads()) a->showBigBanner(AdService::BannerSide::Right);
}

// Undoes each step of ObjectiveFunction(): banner, clock flag, time scale, sound, panel. It also
// serves levels without a panel, so the panel is looked up again and may be null.
void GamePlayUIController::ObjectiveCancel() {
    if (AdService* a = ads()) a->hideBigBanner();
    Constant::time = true;
    setTimeScale(1);
    musicBySwitch();
    if (GameObject* panel = level::entry(Objectives, levelIndex_)) panel->setActive(false);
}

void GamePlayUIController::Change_Language(const std::string& language) {
    PhraseTable* phrases = runtime().system<PhraseTable>();
    if (!phrases) {
        prefs().setString("Language", language);  // the choice outlives a run without texts
        return;
    }
    phrases->setCurrentLanguage(language);
    // Stores the language the table reports back, not the one asked for, so the saved setting
    // matches what the captions show.
    prefs().setString("Language", phrases->currentLanguage());
    Update_Text();
}

// Keys repeat as often as captions share them: "Restart" appears four times and "Objective" ten.
std::vector<std::string> GamePlayUIController::phraseKeys() {
    std::vector<std::string> keys;
    for (const auto& [caption, key] : kCaptions) keys.emplace_back(key);
    return keys;
}

// Follows each member pointer to this screen's own Text. Captions that aren't linked are skipped,
// so a scene may leave some out, and without a phrase table the texts stay as they are.
void GamePlayUIController::Update_Text() {
    const PhraseTable* phrases = runtime().system<PhraseTable>();
    if (!phrases) return;
    for (const auto& [caption, key] : kCaptions)
        if (Text* text = (this->*caption).get()) text->setText(phrases->translate(key));
}

// Runs the handler of the stored mode again, which rewrites the stored value as well. A value of 5
// is logged, falls to Simple() and is 0 afterwards, so the error isn't repeated on the next call.
void GamePlayUIController::applyControlMode(const ControlModeLines& lines) {
    switch (Constant::ControlModeDecider) {
        case 1:
            Log::info("{}", lines.steering);
            Steering();
            break;
        case 2:
            Log::info("{}", lines.accel);
            Accel();
            break;
        default:
            if (Constant::ControlModeDecider != 0)
                Log::error(
                    "GamePlayUIController: control mode {} is not 0, 1 or 2; the simple buttons are used",
                    Constant::ControlModeDecider);
            Log::info("{}", lines.simple);
            Simple();
            break;
    }
}

// A scene without a battery bar reads as fully charged, so a missing image doesn't look like an
// empty battery.
float GamePlayUIController::battery() const { return healthh ? healthh->fillAmount : 1.0f; }

void GamePlayUIController::setBattery(float fill) {
    if (healthh) healthh->setFillAmount(fill);
}

void GamePlayUIController::setTimeScale(float scale) { runtime().clock().setTimeScale(scale); }

// Null has two causes, ads removed or no ad service, and callers treat them alike by skipping the
// call. A missing "RemoveAds" entry counts as 0, so ads are on by default.
AdService* GamePlayUIController::ads() {
    if (prefs().getInt("RemoveAds", 0) != 0) return nullptr;
    return runtime().system<AdService>();
}

AudioManager* GamePlayUIController::sound() { return AudioManager::instance.get(); }

// Leaves the background music alone; use musicBySwitch() where the music has to start again too.
void GamePlayUIController::soundBySwitch() {
    AudioManager* a = sound();
    if (!a) return;
    if (Constant::MuteManager)
        a->PlayAllSounds();
    else
        a->StopAllSounds();
}

void GamePlayUIController::musicBySwitch() {
    AudioManager* a = sound();
    if (!a) return;
    if (Constant::MuteManager) {
        a->PlayBgSound();
        a->PlayAllSounds();
    } else {
        a->StopAllSounds();
    }
}
