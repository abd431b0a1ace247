/*
 * Calls the gameplay screen's button handlers directly and checks what they do to panels,
 * controls, sound, ads, light and the scene to load next. Most tests first put the screen into a
 * state that the handler has to change, so a handler that does nothing fails. Two separate
 * switches recur: the time scale stops the whole simulation, while Constant::time holds the
 * level's clock even when the simulation runs. Mode, level and sound choices are statics that
 * outlive a scene, so tests that load a scene for each case call resetStatics() first and set
 * their own values after it.
 */
#include "level/GamePlayUIControllerTest.h"

#include "level/GameController.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>

namespace {

using Buttons = GameplayScreenTest;
using Handler = void (GamePlayUIController::*)();

// Rounds to four decimals, so colours that differ only by float noise compare equal and a mismatch
// prints readable numbers. Alpha is left out.
std::string rgb(const Color& c) { return fmt::format("({:.4f}, {:.4f}, {:.4f})", c.r, c.g, c.b); }

// Matches entire lines, spaces included.
bool hasLine(const LogCapture& log, const std::string& line) {
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}

TEST_F(Buttons, PauseFreezesTheLevelAndResumeBringsItBack) {
    // All three control modes are tried because Resume brings the steering wheel back in mode 1
    // only, although the test shows it before pausing in each of them.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        resetStatics();
        Constant::levelControllerVar = 5;
        Constant::ControlModeDecider = mode;
        CountingScreen& s = ride();
        stepUntil(1.5f);
        setShown("lowBattery", true);
        setShown("steeringImage", true);
        // Drops what the start-up asked for, so the list below holds the calls of Pause alone and
        // in their order.
        services.ads->calls.clear();

        s.Pause();
        EXPECT_FALSE(shown("lowBattery"));
        EXPECT_FALSE(shown("steeringImage"));
        EXPECT_TRUE(shown("pausePanel"));
        EXPECT_FALSE(Constant::time);
        EXPECT_EQ(timeScale(), 0.0f);
        EXPECT_EQ(master(), 0.0f);
        EXPECT_EQ(services.ads->calls, (std::vector<std::string>{"interstitial 3", "banner right"}));
        const float timeLeft = s.TimeLeft, battery = fill(s);
        // With the time scale at 0 none of the sixty steps may take anything from the countdown or
        // the battery.
        ctx.step(60);
        EXPECT_EQ(s.TimeLeft, timeLeft);
        EXPECT_EQ(fill(s), battery);

        s.Resume();
        EXPECT_EQ(shown("steeringImage"), mode == 1);
        EXPECT_TRUE(Constant::time);
        EXPECT_FALSE(shown("pausePanel"));
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(master(), 1.0f);
        EXPECT_TRUE(musicPlaying());
        EXPECT_EQ(AudioManager::instance->audioSource->oneShotsPlaying(), 1) << "the button sound";
        EXPECT_EQ(services.ads->calls.back(), "hide banner");
        // A single step is enough to see the countdown move again, so Resume leaves no delay of
        // the kind that follows a change of control mode.
        ctx.step();
        EXPECT_LT(s.TimeLeft, timeLeft);
    }
}

// Under a result panel the pause button is out of a finger's reach but not of the back key's; a
// pause there would put the pause menu over the result. After a revive pausing works again.
TEST_F(Buttons, PauseDoesNothingOnceTheAttemptHasItsResult) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "success panel" : "fail panel");
        resetStatics();
        Constant::levelControllerVar = 5;
        CountingScreen& s = ride();
        stepUntil(1.5f);
        GameController* results = ctx.find<GameController>();
        ASSERT_NE(results, nullptr);
        if (win)
            results->LevelSuccessFunc();
        else
            results->LeveFailFunc();
        // Calling the handler directly stands for the back key, which reaches it without touching
        // the covered button.
        s.Pause();
        EXPECT_FALSE(shown("pausePanel"));
        // Only a failure can be revived here. newAttempt() takes the result back, and the same
        // call to Pause that did nothing before now opens the menu.
        if (!win) {
            results->newAttempt();
            s.Pause();
            EXPECT_TRUE(shown("pausePanel"));
        }
    }
}

// Choosing a control mode re-arms the clock after one second of simulation time, and a pause
// stretches that wait. back1() restarts the time scale at once but leaves Constant::time off until
// the second has passed.
TEST_F(Buttons, ControlModeChangedWhilePausedLetsTheClockRunOneSecondAfterBack1) {
    Constant::levelControllerVar = 5;
    CountingScreen& s = ride();
    stepUntil(1.5f);  // past the start-up's own re-arm
    s.Pause();
    s.Settings();
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_TRUE(shown("modes2Panel"));
    s.ControllModes();
    EXPECT_TRUE(shown("settingImage"));
    EXPECT_FALSE(shown("modes2Panel"));
    EXPECT_EQ(timeScale(), 0.0f);
    s.Accel();
    // A hundred steps of 0.02 s would cover the one-second wait twice if the simulation were
    // running.
    ctx.step(100);  // paused: the re-arm waits
    EXPECT_FALSE(Constant::time);

    s.back1();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(shown("settingImage"));
    EXPECT_FALSE(shown("pausePanel"));
    EXPECT_FALSE(Constant::time);
    // Taken after back1(), since the wait only begins to elapse there. The checks at 0.96 and 1.04
    // s lie two steps to either side of the full second.
    const float resumed = sinceStart();
    stepUntil(resumed + 0.96f);
    EXPECT_FALSE(Constant::time);
    const float timeLeft = s.TimeLeft;
    stepUntil(resumed + 1.04f);
    EXPECT_TRUE(Constant::time);
    ctx.step();
    EXPECT_LT(s.TimeLeft, timeLeft);
}

TEST_F(Buttons, ControlModesShowTheirControls) {
    // Each mode has one tick and its own set of controls. Only mode 0 uses the turn buttons and
    // only mode 1 the wheel; modes 0 and 1 share one brake, and tilting has the other.
    const struct {
        Handler handler;
        const char* name;
        int mode;
        const char* tick;
        bool turnButtons, wheel, buttonBrake, tiltBrake;
    } modes[] = {
        {&GamePlayUIController::Simple, "Simple", 0, "simpleTick", true, false, true, false},
        {&GamePlayUIController::Steering, "Steering", 1, "steerTick", false, true, true, false},
        {&GamePlayUIController::Accel, "Accel", 2, "accTick", false, false, false, true},
    };
    CountingScreen& s = ride();
    stepUntil(1.5f);
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        // The chosen tick starts hidden and the other two visible, so all three have to flip. The
        // buttons and brakes start visible, so those that the mode does not use must be hidden by
        // the handler.
        for (const char* id :
             {"simpleTick", "accTick", "steerTick", "leftButton", "rightButton", "orignalBrake", "brake"})
            setShown(id, std::string(id) != m.tick);
        setShown("steeringImage", true);  // the wheel mode leaves it as it is
        Constant::time = false;

        (s.*m.handler)();
        // The number and the three flags describe the same choice and must agree: exactly one flag
        // is true.
        EXPECT_EQ(Constant::ControlModeDecider, m.mode);
        EXPECT_EQ(Constant::Simple, m.mode == 0);
        EXPECT_EQ(Constant::Steer, m.mode == 1);
        EXPECT_EQ(Constant::Accel, m.mode == 2);
        for (const char* tick : {"simpleTick", "accTick", "steerTick"})
            EXPECT_EQ(shown(tick), std::string(tick) == m.tick) << tick;
        EXPECT_EQ(shown("leftButton"), m.turnButtons);
        EXPECT_EQ(shown("rightButton"), m.turnButtons);
        EXPECT_EQ(shown("steeringImage"), m.wheel);
        EXPECT_EQ(shown("orignalBrake"), m.buttonBrake);
        EXPECT_EQ(shown("brake"), m.tiltBrake);
        // The handler turns the clock on again after one second: still off at 0.9 s, on at 1.1 s.
        stepFor(0.9f);
        EXPECT_FALSE(Constant::time);
        stepFor(0.2f);
        EXPECT_TRUE(Constant::time);
    }
}

TEST_F(Buttons, MenuPanelsOpenAndClose) {
    // An empty scale means that the handler must leave the time scale alone, which is a different
    // demand from setting it to 0 or 1.
    const struct {
        Handler handler;
        const char* name;
        std::vector<const char*> showsNow;
        std::vector<const char*> hidesNow;
        std::optional<float> scale;
    } handlers[] = {
        {&GamePlayUIController::Settings, "Settings", {"modes2Panel"}, {"pausePanel"}, std::nullopt},
        {&GamePlayUIController::ControllModes,
         "ControllModes",
         {"settingImage"},
         {"pausePanel", "modes2Panel"},
         0},
        {&GamePlayUIController::GamePlayModes,
         "GamePlayModes",
         {"dayNightPanel"},
         {"pausePanel", "modes2Panel"},
         0},
        {&GamePlayUIController::ModeButtonClicked, "ModeButtonClicked", {"dayNightPanel"}, {}, std::nullopt},
        {&GamePlayUIController::back, "back", {}, {"modes2Panel"}, 1},
        {&GamePlayUIController::back2, "back2", {"modes2Panel"}, {"dayNightPanel"}, std::nullopt},
        {&GamePlayUIController::ReviveCancel, "ReviveCancel", {}, {"revivePanel"}, std::nullopt},
    };
    // One scene serves every row, because each pass sets the panels, the time scale and the clock
    // flag anew.
    CountingScreen& s = ride();
    for (const auto& h : handlers) {
        SCOPED_TRACE(h.name);
        // Panels due to be hidden start visible and the others start hidden, so each expected
        // change is a real one.
        for (const char* id : {"pausePanel", "modes2Panel", "settingImage", "dayNightPanel", "revivePanel"})
            setShown(id, std::find(h.hidesNow.begin(), h.hidesNow.end(), std::string_view(id)) !=
                             h.hidesNow.end());
        // Starts from the opposite of the expected scale: 1 where the handler sets 0, and 0 where
        // it sets 1. Handlers that must not touch it start at 0.5, a value that none of them would
        // set.
        const float before = h.scale ? 1 - *h.scale : 0.5f;
        ctx.runtime().clock().setTimeScale(before);
        Constant::time = true;
        (s.*h.handler)();
        for (const char* id : h.showsNow) EXPECT_TRUE(shown(id)) << id;
        for (const char* id : h.hidesNow) EXPECT_FALSE(shown(id)) << id;
        EXPECT_EQ(timeScale(), h.scale.value_or(before));
        // ModeButtonClicked is the one handler in the table that stops the level's clock; the
        // others have to leave it running.
        EXPECT_EQ(Constant::time, h.handler != &GamePlayUIController::ModeButtonClicked);
    }
}

class LightModes : public GameplayScreenTest {
protected:
    RenderSettings& look() { return ctx.runtime().system<RenderSystem>()->settings(); }
    // Looks the screen up on each call, because the test loads the scene a second time and the
    // colours must come from the screen present then.
    Color zenithOf(int entry) {
        return ctx.find<CountingScreen>()->skybox[static_cast<std::size_t>(entry)].zenith;
    }
};

// Day and night repaint the sky at once. Rain only records its choice, so the running scene keeps
// its own look and the night sky appears with the next load.
TEST_F(LightModes, DayAndNightChangeTheSkyNowRainFromTheNextLoad) {
    // Fresh render settings hold the defaults, which serve as the expected look wherever a mode
    // leaves the scene's own.
    const Color sceneAmbient = RenderSettings{}.ambient;
    const Color sceneSky = RenderSettings{}.sky.zenith;
    const struct {
        Handler handler;
        const char* name;
        bool night, rain;
        std::optional<int> skyNow;  // skybox entry, or the scene's own
        Color ambientNow;
        float lightsNow;
    } modes[] = {
        {&GamePlayUIController::DayMode, "DayMode", false, false, 0, Color::white(), 0},
        {&GamePlayUIController::NightMode, "NightMode", true, false, 1, {0.23f, 0.2223f, 0.2024f, 1}, 1},
        {&GamePlayUIController::RainMode, "RainMode", true, true, std::nullopt, sceneAmbient, 0},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        resetStatics();
        CountingScreen& s = ride();
        stepUntil(1.5f);
        setShown("dayNightPanel", true);
        setShown("settingImage", true);
        // Puts the screen into the paused state from which these buttons are pressed, so the
        // handler has to restart both the simulation and the clock.
        ctx.runtime().clock().setTimeScale(0);
        Constant::time = false;

        (s.*m.handler)();
        EXPECT_EQ(Constant::ModeDecider, m.night);
        EXPECT_EQ(RainLook::chosen, m.rain);
        EXPECT_TRUE(shown("loading"));
        EXPECT_FALSE(shown("dayNightPanel"));
        EXPECT_FALSE(shown("settingImage"));
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_TRUE(Constant::time);
        EXPECT_TRUE(musicPlaying());
        EXPECT_EQ(rgb(look().sky.zenith), rgb(m.skyNow ? zenithOf(*m.skyNow) : sceneSky));
        EXPECT_EQ(rgb(look().ambient), rgb(m.ambientNow));
        EXPECT_EQ(look().nightLights, m.lightsNow);

        // a restart keeps the choice: night and rain both load with the night sky
        load();
        // No resetStatics() comes before this load, so the choice survives in the statics. Rain
        // now has the same sky as night, entry 1. Day gets the scene's own sky, not entry 0, which
        // its button had put up.
        EXPECT_EQ(rgb(look().sky.zenith), rgb(m.night ? zenithOf(1) : sceneSky));
        EXPECT_EQ(rgb(look().ambient), rgb(m.night ? Color{0.23f, 0.2223f, 0.2024f, 1} : sceneAmbient));
        EXPECT_EQ(look().nightLights, m.night ? 1.0f : 0.0f);
        EXPECT_EQ(RainLook::chosen, m.rain);
    }
}

TEST_F(LightModes, NightWithoutANightSkyUsesTheBuiltInOneAndSaysSo) {
    // Set before the load, because the look is picked while the scene starts.
    Constant::ModeDecider = true;
    Options o;
    o.nightSky = false;
    LogCapture log;
    load(o);
    // Stops the test here when there is no error line, since the next check reads the first one.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("skybox has no night sky"), std::string::npos) << log.errors()[0];
    EXPECT_EQ(look().sky, SkyMaterial::night());
    EXPECT_EQ(look().nightLights, 1.0f);
}

TEST_F(Buttons, RemoveAdsKeepsEveryAdAway) {
    // The pass with 0 is the control: it proves that this very sequence asks for ads when they are
    // allowed, so the empty list with 1 means something.
    for (int removeAds : {0, 1}) {
        SCOPED_TRACE(removeAds);
        resetStatics();
        // Stored before the load, because the calls made during start-up are part of the expected
        // list too.
        ctx.prefs().setInt("RemoveAds", removeAds);
        Constant::levelControllerVar = 5;
        CountingScreen& s = load();
        stepUntil(9.01f);
        s.ObjectiveCancel();
        s.Pause();
        s.Resume();
        s.Pause();
        s.Settings();
        s.ControllModes();
        s.back1();
        s.Restart();
        s.PauseRestart();
        s.Home();
        s.NextLevel();
        // Each of the two pauses accounts for an interstitial followed by a banner, and the hide
        // between them belongs to Resume.
        const std::vector<std::string> all = {
            "banner right", "hide banner", "interstitial 3", "banner right", "hide banner", "interstitial 3",
            "banner right", "hide banner", "hide banner",    "hide banner",  "hide banner", "hide banner"};
        EXPECT_EQ(services.ads->calls, removeAds ? std::vector<std::string>{} : all);
        // The recorder is not renewed between the passes; without this the twelve calls of the
        // first would still be there in the second.
        services.ads->calls.clear();
    }
}

TEST_F(Buttons, RestartAndNextLevelReloadTheGameplayScene) {
    const char* gameplay = "SmallCity (Touch) 1";
    CountingScreen& s = ride();
    // Starts as if paused, so that Restart has to set both the time scale and the clock flag back
    // for the next scene.
    ctx.runtime().clock().setTimeScale(0);
    Constant::time = false;
    s.Restart();
    EXPECT_EQ(ctx.runtime().pendingScene(), std::optional<std::string>(gameplay));
    EXPECT_TRUE(shown("loading"));
    EXPECT_TRUE(Constant::time);
    EXPECT_EQ(timeScale(), 1.0f);

    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Constant::ControlModeDecider = mode;
        // Shown again on each pass, since modes 1 and 2 hide the turn buttons.
        setShown("leftButton", true);
        setShown("rightButton", true);
        setShown("loading", false);
        LogCapture log;
        s.PauseRestart();
        const char* lines[] = {"PauseReStart     Simple", "PauseReStart     Steer", "PauseReStart     accel"};
        EXPECT_TRUE(hasLine(log, lines[mode]));
        EXPECT_EQ(shown("leftButton"), mode == 0);
        EXPECT_EQ(Constant::ControlModeDecider, mode);
        EXPECT_TRUE(shown("loading"));
        EXPECT_EQ(ctx.runtime().pendingScene(), std::optional<std::string>(gameplay));
    }

    // Index 8 leads to the tenth level, index 9. From there the index still moves on to 10, but no
    // scene may be requested.
    for (int from : {0, 8, 9}) {
        SCOPED_TRACE(from);
        resetStatics();
        // A new scene for each case, so that no request left by the previous one can be mistaken
        // for this one's.
        CountingScreen& screen = ride();
        Constant::levelControllerVar = from;
        LogCapture log;
        screen.NextLevel();
        EXPECT_TRUE(hasLine(log, "counter"));
        EXPECT_EQ(Constant::levelControllerVar, from + 1);
        if (from < 9)
            EXPECT_EQ(ctx.runtime().pendingScene(), std::optional<std::string>(gameplay));
        else
            EXPECT_FALSE(ctx.runtime().pendingScene()) << "there is no level after the tenth";
    }
}

TEST_F(Buttons, HomeGoesToTheMenuOrToBootWhileThereIsNoMenu) {
    for (bool menuThere : {false, true}) {
        SCOPED_TRACE(menuThere);
        resetStatics();
        // Declared before the context that reads from it, so the folder is removed only after that
        // context is gone.
        TempDir assets;
        assets.write("scenes/Boot.json", R"({"scene": "Boot", "objects": []})");
        // The file is called Menu but declares the scene "MainMenu", and it is the declared name
        // that Home has to request.
        if (menuThere) assets.write("scenes/Menu.json", R"({"scene": "MainMenu", "objects": []})");
        // Needs a context of its own, because the assets folder is chosen at setup and differs
        // between the two passes.
        SceneTestContext other(setup(assets.path()));
        other.registry().add<CountingScreen>("CountingScreen");
        Options o;
        o.withSound = false;
        other.loadJson(sceneDocument(o));
        other.step();
        Constant::exit = false;
        LogCapture log;
        other.find<CountingScreen>()->Home();
        EXPECT_TRUE(Constant::exit);
        EXPECT_TRUE(Constant::time);
        EXPECT_EQ(other.runtime().pendingScene(),
                  std::optional<std::string>(menuThere ? "MainMenu" : "Boot"));
        // Falling back to Boot leaves exactly one line in the log; going to the menu leaves none.
        EXPECT_EQ(log.lines().size(), menuThere ? 0u : 1u);
    }
}

TEST_F(Buttons, ReviveButtonClicksAndTheRevivePlaysBySoundSwitch) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        resetStatics();
        CountingScreen& s = ride();
        s.Revive();
        EXPECT_EQ(AudioManager::instance->audioSource->oneShotsPlaying(), 1);
        // Despite its name, true means that sound is on: the revive then sets the master volume to
        // 1, otherwise to 0.
        Constant::MuteManager = soundOn;
        s.RewardAfterVideo();
        EXPECT_EQ(master(), soundOn ? 1.0f : 0.0f);
    }
}

}  // namespace
