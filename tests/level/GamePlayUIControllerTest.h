/*
 * Builds a gameplay scene as JSON, loads it and steps it, with a subclass of the screen that
 * records two of its calls. A test picks Options, load() passes them to sceneDocument(), runs the
 * first frame and notes the clock, and stepUntil() moves time relative to that moment. Helpers
 * such as shown() and fill() read the outcome back. Static game state is reset around each test,
 * while the context and the service doubles carry over from one load() to the next within it.
 */
#pragma once

#include "level/GamePlayUIController.h"
#include "level/RainLook.h"
#include "menus/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"
#include "support/ServiceDoubles.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The gameplay screen with a hook on the two calls it makes into the results controller, so tests
// see when the clock raises a failure and when a revive starts a new attempt.
class CountingScreen : public GamePlayUIController {
public:
    // Clock and battery at the moment of a failure, so a test can tell which ran out. A battery of
    // -1 means the screen had no battery image, which keeps that case apart from an empty one at
    // 0.
    struct Failure {
        float timeLeft;
        float battery;
    };
    std::vector<Failure> failures;
    int newAttempts = 0;

protected:
    void raiseLevelFailure() override {
        // Recorded before the base call, so these are the values that led to the failure and not
        // what its handling leaves behind.
        failures.push_back({TimeLeft, healthh ? healthh->fillAmount : -1.0f});
        GamePlayUIController::raiseLevelFailure();
    }
    void startNewAttempt() override {
        ++newAttempts;
        GamePlayUIController::startNewAttempt();
    }
};

// A small gameplay scene: the screen with every panel and widget it names, a results controller, a
// sound player with short clips and, when asked, a bike with its engine-sound object.
class GameplayScreenTest : public ::testing::Test {
protected:
    // The defaults give a full scene without a bike. objectivePanels changes the length of the
    // list, while missingObjective keeps the length and leaves a gap.
    struct Options {
        int objectivePanels = 10;             // entries of Objectives
        std::optional<int> missingObjective;  // an entry left empty
        bool withServices = true;
        bool withSound = true;  // the sound player
        bool withBike = false;
        bool nightSky = true;      // skybox has its night entry
        bool timerShown = false;   // the timer display's state in the scene
        bool allCaptions = false;  // every caption widget exists
    };

    static constexpr float kStep = 0.02f;  // one frame is one physics step

    // CountingScreen must be registered before a document naming it as a component type is loaded.
    // The clips are generated tones, written to disk first and then made known to the audio system
    // through their folder.
    GameplayScreenTest() : ctx(setup()) {
        ctx.registry().add<CountingScreen>("CountingScreen");
        audio_test::writeWav(clips.path() / "music.wav", audio_test::tone(220, 4.0));
        audio_test::writeWav(clips.path() / "click.wav", audio_test::tone(660, 0.2));
        ctx.runtime().system<AudioSystem>()->addClipFolder(clips.path());
    }
    // The statics outlive both scene and fixture. Resetting on both sides shields this test from
    // earlier ones and later tests from this one.
    void SetUp() override { resetStatics(); }
    void TearDown() override { resetStatics(); }
    static void resetStatics() {
        Constant::restoreInitialValues();
        RainLook::chosen = false;
    }
    // Static, because the constructor calls it before ctx exists. A test that needs other assets
    // passes their folder and builds its own context from the result.
    static SceneTestContext::Setup setup(std::filesystem::path assets = {}) {
        SceneTestContext::Setup s;
        s.frameTime = kStep;
        s.assetsDir = std::move(assets);
        return s;
    }

    // Objects that need only an id and an active flag. sceneDocument() refers to them as "#" plus
    // the id, so a name changed here must change there too.
    static const std::vector<std::string>& panelIds() {
        static const std::vector<std::string> ids = {
            "revivePanel", "pausePanel",  "lowBattery",   "failPanel", "loading",      "steeringImage",
            "leftButton",  "rightButton", "orignalBrake", "brake",     "settingImage", "dayNightPanel",
            "modes2Panel", "simpleTick",  "accTick",      "steerTick", "store",        "errorPopup",
            "timerHide",   "healthBar",   "chargingFull", "refueling", "lowCharging",  "reviveHealth"};
        return ids;
    }
    // Each entry serves as a field name of the screen and, after the word "caption", as an object
    // id: "_Next" belongs to the object "caption_Next".
    static const std::vector<std::string>& captionFields() {
        static const std::vector<std::string> names = {"_Home",
                                                       "_Next",
                                                       "_Back",
                                                       "_Time",
                                                       "_Collision",
                                                       "_Resume",
                                                       "_Replay",
                                                       "_Control_Mode",
                                                       "_Level_Success",
                                                       "_Level_Fail",
                                                       "_Level_Success_Restart",
                                                       "_Level_Fail_Restart",
                                                       "_Level_Fail_Home",
                                                       "_Skip",
                                                       "_Level_Success_Home",
                                                       "_Rewarded",
                                                       "_Total",
                                                       "_Sec",
                                                       "_Sec1",
                                                       "_Sec2",
                                                       "_Last_level_Restart",
                                                       "_1Objective",
                                                       "_2Objective",
                                                       "_3Objective",
                                                       "_4Objective",
                                                       "_5Objective",
                                                       "_6Objective",
                                                       "_7Objective",
                                                       "_8Objective",
                                                       "_9Objective",
                                                       "_10Objective",
                                                       "_Objective1",
                                                       "_Objective2",
                                                       "_Objective3",
                                                       "_Objective4",
                                                       "_Objective5",
                                                       "_Objective6",
                                                       "_Objective7",
                                                       "_Objective8",
                                                       "_Objective9",
                                                       "_Objective10",
                                                       "_Paused",
                                                       "_Loading",
                                                       "_Revive"};
        return names;
    }

    nlohmann::json sceneDocument(const Options& o) const {
        using json = nlohmann::json;
        json objects = json::array();
        // Only the health bar starts active, plus the timer if asked for, so another panel seen
        // later was opened after loading.
        for (const std::string& id : panelIds())
            objects.push_back({{"id", id}, {"active", id == "timerHide" ? o.timerShown : id == "healthBar"}});
        json objectives = json::array();
        for (int i = 0; i < o.objectivePanels; ++i) {
            // An empty optional equals no index, so by default nothing is skipped. With 4,
            // position 4 holds null and objective5 still sits at position 5.
            if (o.missingObjective == i) {
                objectives.push_back(nullptr);
                continue;
            }
            objects.push_back({{"id", fmt::format("objective{}", i)}, {"active", false}});
            objectives.push_back(fmt::format("#objective{}", i));
        }
        json particles = json::array();
        for (int i = 0; i < 5; ++i) {
            objects.push_back({{"id", fmt::format("particles{}", i)}, {"active", false}});
            particles.push_back(fmt::format("#particles{}", i));
        }
        objects.push_back({{"id", "battery"}, {"components", {{{"type", "Image"}, {"fillAmount", 1}}}}});
        objects.push_back({{"id", "meter"}, {"components", {{{"type", "Image"}, {"fillAmount", 0}}}}});
        objects.push_back({{"id", "timerText"}, {"components", {{{"type", "Text"}, {"text", "scene"}}}}});
        objects.push_back({{"id", "coinsText"}, {"components", {{{"type", "Text"}}}}});

        // Day is entry 0 and night entry 1; without the night sky the list is simply one entry
        // long.
        json skybox = json::array({{{"kind", "Day"}, {"zenith", {0.1, 0.5, 0.9, 1}}}});
        if (o.nightSky) skybox.push_back({{"kind", "Night"}, {"zenith", {0.01, 0.0, 0.2, 1}}});

        // The type is the recording subclass, so the loaded component carries the hooks. The keys
        // are the screen's field names, odd spellings included.
        json screen = {{"type", "CountingScreen"},
                       {"RevivePanel", "#revivePanel"},
                       {"PausePanel", "#pausePanel"},
                       {"Low_Battery", "#lowBattery"},
                       {"LevelFailPanel", "#failPanel"},
                       {"Objectives", objectives},
                       {"Recharging_Particles", particles},
                       {"Loading", "#loading"},
                       {"SteeringImage", "#steeringImage"},
                       {"LeftButton", "#leftButton"},
                       {"RightButton", "#rightButton"},
                       {"OrignalBrake", "#orignalBrake"},
                       {"Brake", "#brake"},
                       {"SettingImage", "#settingImage"},
                       {"DayNightPanel", "#dayNightPanel"},
                       {"Modes2Panel", "#modes2Panel"},
                       {"Simple_tick", "#simpleTick"},
                       {"Acc_tick", "#accTick"},
                       {"Steer_tick", "#steerTick"},
                       {"Store", "#store"},
                       {"ErrorPopup", "#errorPopup"},
                       {"timerHide", "#timerHide"},
                       {"Healthhhhh", "#healthBar"},
                       {"ChargingFullPopup", "#chargingFull"},
                       {"RefuelingPopup", "#refueling"},
                       {"LowCharging", "#lowCharging"},
                       {"ReviveHealth_Panel", "#reviveHealth"},
                       {"healthh", "#battery"},
                       {"Refueling", "#meter"},
                       {"skybox", skybox},
                       {"TimerText", "#timerText"},
                       {"totalcoins", "#coinsText"}};
        // Must come before screen is pushed below: the push copies it, so a field added later
        // would not reach the document.
        if (o.allCaptions)
            for (const std::string& field : captionFields()) {
                objects.push_back(
                    {{"id", "caption" + field}, {"components", {{{"type", "Text"}, {"text", "scene"}}}}});
                screen[field] = "#caption" + field;
            }
        objects.push_back({{"id", "gamePlayUI"}, {"components", {screen}}});
        objects.push_back({{"id", "gameController"}, {"components", {{{"type", "GameController"}}}}});
        // The source does not play on awake, so music found playing was started by a call.
        if (o.withSound)
            objects.push_back(
                {{"id", "audioManager"},
                 {"components",
                  {{{"type", "AudioSource"}, {"loop", true}, {"playOnAwake", false}},
                   {{"type", "AudioManager"}, {"GPbgSound", "music"}, {"buttonSound", "click"}}}}});
        if (o.withBike)
            objects.push_back({{"id", "bike"},
                               {"components", {{{"type", "BikeControl"}, {"sounds", "#bikeSounds"}}}},
                               {"children", {{{"id", "bikeSounds"}}}}});
        return {{"scene", "Screen"}, {"objects", objects}};
    }

    // Loads the scene and runs its first frame (every start-up).
    CountingScreen& load() { return load(Options()); }
    CountingScreen& load(const Options& o) {
        // Added once and then reused, so lists such as ads->calls grow across loads until a test
        // clears them. A test may also fill a double after one load for the next to use.
        if (o.withServices && !services.ads) services = ServiceDoubles::addTo(ctx.runtime());
        ctx.loadJson(sceneDocument(o));
        ctx.step();
        // Second 0 is the end of the first frame. One physics step has run by then, which is why
        // tests expect a countdown that is already kStep lower.
        started = ctx.runtime().clock().time();
        CountingScreen* s = ctx.find<CountingScreen>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Dismisses the objective at once, so the clock runs without the panel coming.
    CountingScreen& ride() { return ride(Options()); }
    CountingScreen& ride(const Options& o) {
        CountingScreen& s = load(o);
        // The order matters: the first call pauses the game and withdraws the delayed panel, the
        // second lets time run again.
        s.ObjectiveFunction();
        s.ObjectiveCancel();
        return s;
    }

    // Reads the object's own flag, so an active panel under a hidden parent still counts as shown.
    // An unknown id fails the test and gives false.
    bool shown(const std::string& id) const {
        const GameObject* g = ctx.object(id);
        EXPECT_NE(g, nullptr) << id;
        return g && g->activeSelf();
    }
    void setShown(const std::string& id, bool active) { ctx.object(id)->setActive(active); }
    float timeScale() { return ctx.runtime().clock().timeScale(); }
    float master() { return ctx.runtime().system<AudioSystem>()->masterVolume(); }
    // Checks each pointer in turn, so a test without a manager or a source gets false.
    bool musicPlaying() {
        AudioManager* a = AudioManager::instance.get();
        return a && a->audioSource && a->audioSource->isPlaying();
    }
    float fill(CountingScreen& s) { return s.healthh->fillAmount; }
    // Simulation seconds since the screen started (in the first frame of its scene).
    float sinceStart() { return ctx.runtime().clock().time() - started; }
    void stepUntil(float secondsSinceStart) {
        // Reaching second 4 takes 200 frames of 0.02 s. The 1e-4 keeps a rounding error from
        // costing an extra frame.
        for (int guard = 0; sinceStart() < secondsSinceStart - 1e-4f; ++guard) {
            // A paused clock would keep this loop going forever; the limit equals 2000 s of play.
            // ASSERT_LT leaves only this function, so the calling test continues after it.
            ASSERT_LT(guard, 100000) << "the simulation is paused";
            ctx.step();
        }
    }
    void stepFor(float seconds) { stepUntil(sinceStart() + seconds); }

    // Members are destroyed in reverse order, so the clip folder is removed only after the runtime
    // that reads it is gone.
    TempDir clips;
    SceneTestContext ctx;
    ServiceDoubles services;
    float started = 0;
};
