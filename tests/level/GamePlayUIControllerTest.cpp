/*
 * Each test sets the static state a start-up reads, loads a small gameplay scene, and then
 * compares what the screen wrote: the clock, the battery, the panels, the service calls and the
 * captions. Loops over cases call resetStatics() first, because statics outlive a scene. Time
 * moves with stepUntil() while the simulation runs and by counted frames while it is paused. Bad
 * input, such as an index out of range or a missing panel, must log one error and leave the game
 * playable.
 */
#include "level/GamePlayUIControllerTest.h"

#include "bike/BikeControl.h"
#include "level/LevelTable.h"

#include <algorithm>

namespace {

using StartUp = GameplayScreenTest;

// Seconds allowed at level index 0 to 9; the free ride, index 10, has no entry. Written out here,
// so a changed limit in the level table makes the start-up test fail.
constexpr float kLimits[] = {43, 80, 90, 90, 120, 120, 150, 105, 120, 100};

// Compares whole lines, spaces included; a line that merely contains the text does not count.
bool hasLine(const LogCapture& log, const std::string& line) {
    return std::find(log.lines().begin(), log.lines().end(), line) != log.lines().end();
}

TEST_F(StartUp, ResetsTheAttemptAndSetsUpEachLevel) {
    std::string error;
    const std::optional<LevelTable> table = LevelTable::load(ctx.runtime().assets(), error);
    ASSERT_TRUE(table) << error;
    // Hidden and Shown override the scene, while AsScene keeps the state the scene gave the timer.
    // Only index 1 is AsScene, so only its result follows timerInScene.
    enum Display { Hidden, AsScene, Shown };
    const Display display[] = {Hidden, AsScene, Hidden, Hidden, Shown, Shown, Shown, Shown, Shown, Shown};
    for (int index = 0; index <= 9; ++index)
        for (bool timerInScene : {false, true}) {
            SCOPED_TRACE(
                fmt::format("index {}, timer {} in the scene", index, timerInScene ? "shown" : "hidden"));
            resetStatics();
            Constant::levelControllerVar = index;
            // These values are the opposite of what is expected after loading, so one that
            // start-up failed to write cannot pass by chance.
            Constant::Charging = false;
            Constant::SuccessandFail = false;
            Constant::health = 0.5f;
            Constant::MuteManager = false;
            BikeControl::sound = true;
            Options o;
            o.timerShown = timerInScene;
            CountingScreen& s = load(o);

            EXPECT_TRUE(Constant::time1);
            EXPECT_TRUE(Constant::Charging && Constant::SuccessandFail && Constant::MuteManager);
            EXPECT_EQ(Constant::health, 1.0f);
            EXPECT_FALSE(BikeControl::sound);
            EXPECT_TRUE(s.failOnetime);
            EXPECT_EQ(services.application->targetFrameRate(), 300);
            EXPECT_EQ(services.analytics->events, std::vector<std::string>{"design GamePlay"});
            // The doubles live on through the next load(), so without this the second pass would
            // find two events.
            services.analytics->events.clear();
            EXPECT_EQ(Constant::timeIncrease, kLimits[index]);
            // the first frame ran one physics step; the countdown runs from index 3 on
            EXPECT_NEAR(s.TimeLeft, kLimits[index] - (index >= 3 ? kStep : 0.0f), 1e-4);
            // The first step has also drained 0.0003 from the battery, hence the subtraction.
            EXPECT_NEAR(fill(s), table->find(index)->startBattery - 0.0003f, 1e-5);
            const bool timerShown = display[index] == AsScene ? timerInScene : display[index] == Shown;
            EXPECT_EQ(shown("timerHide"), timerShown);
            EXPECT_TRUE(shown("healthBar"));
            EXPECT_TRUE(s.isInvoking(&GamePlayUIController::ObjectiveFunction));
            EXPECT_EQ(timeScale(), 1.0f);
        }
}

// Both routes to the panel must end in the same paused, silent state with one banner. The skip
// case also shows that an early ObjectiveFunction() withdraws the delayed call.
TEST_F(StartUp, ObjectivePanelComesOnceAfterNineSecondsOrAtTheSkip) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped at 4 s" : "no skip");
        resetStatics();
        Constant::levelControllerVar = 2;
        CountingScreen& s = load();
        // Drops ad calls made during start-up, so the exact lists below hold only what the panel
        // causes.
        services.ads->calls.clear();
        if (skip) {
            stepUntil(4);
            s.ObjectiveFunction();  // what the intro's skip button does through the results controller
        } else {
            stepUntil(8.9f);
            EXPECT_FALSE(shown("objective2"));
            stepUntil(9.01f);  // the frame that reaches 9 s
        }
        EXPECT_TRUE(shown("objective2"));
        EXPECT_EQ(timeScale(), 0.0f);
        EXPECT_FALSE(Constant::time);
        EXPECT_EQ(master(), 0.0f);
        EXPECT_EQ(services.ads->calls, std::vector<std::string>{"banner right"});
        EXPECT_FALSE(s.isInvoking(&GamePlayUIController::ObjectiveFunction));
        // Frames are counted because stepUntil() waits for the simulation clock, which stands
        // still at time scale 0.
        ctx.step(30);  // paused: nothing moves
        EXPECT_TRUE(shown("objective2"));

        s.ObjectiveCancel();
        EXPECT_FALSE(shown("objective2"));
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_TRUE(Constant::time);
        EXPECT_EQ(master(), 1.0f);
        EXPECT_TRUE(musicPlaying());
        EXPECT_EQ(services.ads->calls, (std::vector<std::string>{"banner right", "hide banner"}));
        // Twelve seconds lies past the usual nine, so a delayed call left over after the skip
        // would show itself here.
        stepUntil(12);
        EXPECT_FALSE(shown("objective2")) << "the panel came a second time";
        EXPECT_EQ(services.ads->count("banner right"), 1);
    }
}

TEST_F(StartUp, FreeRideHasNoClockNoBarNoObjectiveAndCannotFail) {
    Constant::levelControllerVar = 10;
    // A value no level uses: finding 33 again after 20 s shows that start-up wrote no limit and
    // that nothing counts down.
    Constant::timeIncrease = 33;
    Options o;
    o.timerShown = true;
    CountingScreen& s = load(o);
    EXPECT_FALSE(Constant::time1);
    EXPECT_FALSE(shown("healthBar"));
    EXPECT_FALSE(shown("timerHide"));
    EXPECT_EQ(s.TimeLeft, 33.0f);
    EXPECT_FALSE(s.isInvoking(&GamePlayUIController::ObjectiveFunction));
    // With the battery empty for 20 s, a failure would be recorded by the hook in CountingScreen
    // if one were raised.
    s.healthh->setFillAmount(0);
    stepUntil(20);
    EXPECT_EQ(s.TimeLeft, 33.0f);
    EXPECT_EQ(fill(s), 0.0f);
    EXPECT_TRUE(s.failures.empty());
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(shown(fmt::format("objective{}", i)));

    // the intro's skip on the free ride shows nothing, keeps it running and brings the music back
    s.ObjectiveFunction();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(master(), 1.0f);
    EXPECT_EQ(services.ads->count("banner"), 0);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(shown(fmt::format("objective{}", i)));
}

TEST_F(StartUp, LevelIndexOutsideTheLevelsIsSetUpAsTheFirstLevel) {
    // 11 is the first index past the free ride, 42 lies far outside and -1 below the range. They
    // become 0 and are not clamped to the nearest end, which for 42 would be the free ride.
    for (int index : {42, 11, -1}) {
        SCOPED_TRACE(index);
        resetStatics();
        Constant::levelControllerVar = index;
        LogCapture log;
        CountingScreen& s = load();
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(fmt::format("level index {} is outside 0..10", index)),
                  std::string::npos)
            << log.errors()[0];
        EXPECT_EQ(Constant::levelControllerVar, 0) << "every component of the scene sets up the same level";
        EXPECT_EQ(Constant::timeIncrease, 43.0f);
        EXPECT_TRUE(Constant::time1);
        stepUntil(9.01f);
        EXPECT_TRUE(shown("objective0"));
        s.ObjectiveCancel();
        // ObjectiveCancel() has set time running again, so a steady TimeLeft means there is no
        // countdown and not merely a pause.
        const float before = s.TimeLeft;
        ctx.step(10);
        EXPECT_EQ(s.TimeLeft, before) << "the first level has no countdown";
    }
}

TEST_F(StartUp, MissingObjectivePanelIsReportedAndPlayGoesOn) {
    struct Case {
        int index;
        int panels;
        std::optional<int> empty;
    };
    // Index 5 reaches past the end of a list of 3; index 4 finds a null at its own place in a full
    // list of 10.
    for (const Case& c : {Case{5, 3, std::nullopt}, Case{4, 10, 4}}) {
        SCOPED_TRACE(c.index);
        resetStatics();
        Constant::levelControllerVar = c.index;
        LogCapture log;
        Options o;
        o.objectivePanels = c.panels;
        o.missingObjective = c.empty;
        CountingScreen& s = load(o);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(fmt::format("Objectives has no panel for level index {}", c.index)),
                  std::string::npos)
            << log.errors()[0];
        stepUntil(9.1f);
        EXPECT_EQ(timeScale(), 1.0f) << "a pause with no panel to dismiss would never end";
        EXPECT_TRUE(Constant::time);
        EXPECT_EQ(services.ads->count("banner right"), 0);
        // Both indices have a countdown, so five frames should take off about 0.1 s, which proves
        // that play was not paused.
        const float before = s.TimeLeft;
        ctx.step(5);
        EXPECT_LT(s.TimeLeft, before);
    }
}

TEST_F(StartUp, ControlModeOutsideTheModesFallsBackToTheButtons) {
    Constant::ControlModeDecider = 7;
    LogCapture log;
    load();
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("control mode 7"), std::string::npos) << log.errors()[0];
    EXPECT_TRUE(hasLine(log, "Start     Simple"));
    // The stored value itself is corrected, so later readers of ControlModeDecider see the mode in
    // force.
    EXPECT_EQ(Constant::ControlModeDecider, 0);
    EXPECT_TRUE(Constant::Simple);
    EXPECT_TRUE(shown("leftButton") && shown("rightButton"));
}

TEST_F(StartUp, WithoutTheLevelTableTheTimeLimitStaysAndPlayGoesOn) {
    // A folder with a scenes directory but no levels.json. It is declared before the context that
    // reads it and therefore outlives it.
    TempDir assets;
    assets.write("scenes/.keep", "");
    SceneTestContext bare(setup(assets.path()));
    // The fixture's constructor registered the type for ctx only. load(), shown() and stepUntil()
    // work on ctx too, so this test loads and steps by hand.
    bare.registry().add<CountingScreen>("CountingScreen");
    Constant::levelControllerVar = 4;
    Constant::timeIncrease = 70;
    LogCapture log;
    Options o;
    o.withSound = false;
    bare.loadJson(sceneDocument(o));
    bare.step();
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("levels.json"), std::string::npos) << log.errors()[0];
    CountingScreen* s = bare.find<CountingScreen>();
    ASSERT_NE(s, nullptr);
    // The preset 70 stays as the limit, and the first step of the countdown leaves 69.98.
    EXPECT_NEAR(s->TimeLeft, 70 - kStep, 1e-4);
    EXPECT_TRUE(Constant::time1);
}

TEST_F(StartUp, StoredLanguageIsAppliedToEveryCaption) {
    // No stored language: "English" is stored and the scene's captions stay.
    Options o;
    o.allCaptions = true;
    load(o);
    EXPECT_EQ(ctx.prefs().getString("Language"), "English");
    EXPECT_EQ(ctx.object("caption_Next")->getComponent<Text>()->text, "scene");

    // Pairs of caption field and phrase key. Several fields share a key, as the three for seconds
    // do, and a key must match to the character, even where a comma has no space after it.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"_Next", "Next"},
        {"_Back", "Back"},
        {"_Time", "Time"},
        {"_Collision", "Collision"},
        {"_Resume", "Resume"},
        {"_Home", "Home"},
        {"_Replay", "Restart"},
        {"_Control_Mode", "Control Modes"},
        {"_Level_Success", "Level Success"},
        {"_Level_Fail", "Level Fail"},
        {"_Level_Success_Restart", "Restart"},
        {"_Level_Fail_Restart", "Restart"},
        {"_Level_Fail_Home", "Home"},
        {"_Skip", "Skip"},
        {"_Level_Success_Home", "Home"},
        {"_Rewarded", "Rewarded"},
        {"_Total", "Total"},
        {"_Sec", "Seconds"},
        {"_Sec1", "Seconds"},
        {"_Sec2", "Seconds"},
        {"_Last_level_Restart", "Restart"},
        {"_1Objective", "Objective"},
        {"_5Objective", "Objective"},
        {"_10Objective", "Objective"},
        {"_Objective1", "Just Park The Bike By Following Destination Arrows"},
        {"_Objective2", "First Charge The Bike,Then Park It"},
        {"_Objective3", "Be Careful, You Need To Repair The Bike From Garage,Then Park The Bike"},
        {"_Objective4",
         "Charge The Bike From Pump Then Park The Bike Without Hitting Any Civilians And Careful "
         "From Traffic"},
        {"_Objective6",
         "Recharge The Bike Then Park Within 120 Sec And Careful From Upcoming Traffic, Without "
         "Hitting Any Civilians"},
        {"_Objective10",
         "Repair The Bike From Garage Then Park The Bike Within 100 Sec Without Hitting Any "
         "Civilians From Traffic"},
        {"_Paused", "PAUSED"},
        {"_Revive", "Revive"},
    };
    // The phrase double is made by the first load(), so it can be filled only now. Each French
    // text contains its key, so a wrong caption shows which key was asked for.
    auto& french = services.phrases->phrases["French"];
    for (const auto& [field, key] : expected) french[key] = "fr: " + key;
    // Must be stored before the second load, since the language is applied while the scene starts.
    ctx.prefs().setString("Language", "French");
    load(o);
    EXPECT_EQ(services.phrases->currentLanguage(), "French");
    EXPECT_EQ(ctx.prefs().getString("Language"), "French");
    for (const auto& [field, key] : expected) {
        SCOPED_TRACE(field);
        EXPECT_EQ(ctx.object("caption" + field)->getComponent<Text>()->text, "fr: " + key);
    }
    // every caption is written, the loading caption excepted
    for (const std::string& field : captionFields()) {
        SCOPED_TRACE(field);
        const std::string& text = ctx.object("caption" + field)->getComponent<Text>()->text;
        // "scene" is the text from the document, so finding it means nothing wrote the caption.
        // Fields not listed above, such as _2Objective, are checked for a change only, not for
        // their wording.
        EXPECT_EQ(text == "scene", field == "_Loading") << text;
    }
}

// Panel, pause, resume and night mode must work with no service or sound player to call. The
// stored French stays, although there is no phrase service to apply it.
TEST_F(StartUp, RunsWithoutAnyServiceOrSoundPlayer) {
    Options o;
    o.withServices = false;
    o.withSound = false;
    ctx.prefs().setString("Language", "French");
    LogCapture log;
    CountingScreen& s = load(o);
    stepUntil(9.01f);
    EXPECT_TRUE(shown("objective0"));
    s.ObjectiveCancel();
    s.Pause();
    s.Resume();
    s.NightMode();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(ctx.prefs().getString("Language"), "French");
}

}  // namespace
