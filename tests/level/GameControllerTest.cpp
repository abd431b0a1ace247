/*
 * Checks how an attempt ends on GameController: what a win, a win through the tenth level's own
 * entry point and a failure pay, show, log, report and ask of the ad service, and when the
 * simulation freezes afterwards. The tests build a small scene with Results::load, call the entry
 * points directly, then step time forward to see the delayed effects. The level index, health and
 * attempt flags are statics in Constant, so tests that loop over cases restore them and take a
 * fresh play before each load. Loading also starts the controller, which resets the attempt's
 * flags, so a test that needs another health or flag value sets it after load().
 */
#include "LevelPlayScene.h"

#include "bike/BikeControl.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace level_test;

namespace {

// Compares whole lines, so counting "1" does not pick up longer lines that merely contain that
// digit.
int countLines(const LogCapture& log, const std::string& line) {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), line));
}

class Results : public LevelPlayTest {
protected:
    // Sets the level index before the scene loads, so that everything run by the load already sees
    // it. After a loop's restoreInitialValues() this is also what puts the index back.
    void load(int levelIndex) {
        Constant::levelControllerVar = levelIndex;
        std::vector<json> objects = resultsController();
        objects.push_back(object("audioManager", true,
                                 json::array({{{"type", "AudioSource"}}, {{"type", "AudioManager"}}})));
        // The ridden bike, whose engine sounds the result silences.
        objects.push_back(
            object("ridden", true, json::array({{{"type", "BikeControl"}, {"sounds", "#riddenSounds"}}})));
        objects.push_back(child("riddenSounds", "ridden"));
        play.load(objects);
        // The starting balance for every expected sum here: three stars at 50 coins each turn 1000
        // into 1150, and a failure leaves 1000.
        play.ctx->prefs().setInt("CoinsController", 1000);
    }
    // Steps until `seconds` of simulation time have passed since `from`, or as many frames as that
    // takes when the simulation freezes on the way.
    void runUntil(double from, double seconds) {
        // The frame cap ends the loop when the clock stands still, because now() would then never
        // reach the target. The two extra frames make up for the truncated division: with a frame
        // of 0.02 s, 0.45 s gives 22 + 2 = 24 at most. The 1e-6 keeps a rounding error from
        // costing one frame more.
        const int frames = static_cast<int>(seconds / play.ctx->frameTime()) + 2;
        for (int i = 0; i < frames && play.now() - from < seconds - 1e-6; ++i) play.ctx->step();
    }
    // Both accessors go through play on each call, so they read the services that play holds at
    // that moment, also after fresh().
    const std::vector<std::string>& events() const { return play.services.analytics->events; }
    const std::vector<std::string>& ads() const { return play.services.ads->calls; }

    LevelPlay play;
};

TEST_F(Results, AWinPaysUnlocksAsksForAnAdAndFreezesHalfASecondLater) {
    // The index counts from 0 and the stored LevelController value from 1. Winning index 2 (level
    // 3) with 3 unlocked raises it to 4, while winning index 0 with 5 unlocked must not pull it
    // back down. The tenth level has no successor, so 10 stays 10.
    const struct {
        const char* name;
        int index;
        int unlocked;
        int unlockedAfter;
        bool last;  // the tenth level's entry point
    } cases[] = {
        {"level 3 while 3 is the highest unlocked", 2, 3, 4, false},
        {"level 1 again while 5 is unlocked", 0, 5, 5, false},
        {"level 9 unlocks the tenth", 8, 9, 10, false},
        {"the tenth level", 9, 10, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before load(), which sets the level index that a later restore would
        // wipe out.
        Constant::restoreInitialValues();
        play.fresh();
        load(c.index);
        play.ctx->prefs().setInt("LevelController", c.unlocked);
        // Opened after the load, so lines logged while the scene starts are not counted.
        LogCapture log;
        const double t0 = play.now();
        if (c.last)
            play.results().LevelSuccessFunc1();
        else
            play.results().LevelSuccessFunc();

        // Health is 1 after a load, which earns three stars: 1000 + 3 * 50 = 1150.
        EXPECT_EQ(play.coins(), 1150);
        EXPECT_EQ(Constant::getStars(c.index), 3);
        EXPECT_EQ(play.ctx->prefs().getInt("LevelController", 0), c.unlockedAfter);
        EXPECT_TRUE(play.shown("SuccessPanel"));
        EXPECT_TRUE(play.shown("star3"));
        EXPECT_EQ(play.shown("ReplayLevel10"), c.last);
        EXPECT_EQ(play.shown("NextButton"), !c.last);
        EXPECT_EQ(play.shown("Replay"), !c.last);
        EXPECT_FALSE(play.shown("Steer"));
        EXPECT_FALSE(play.shown("LowBattery"));
        EXPECT_FALSE(play.shown("riddenSounds"));
        // The engine is silenced by hiding its sound object; the sound flag itself has to stay on.
        EXPECT_TRUE(BikeControl::sound);
        EXPECT_EQ(play.get<Text>("scoreCoins").text, "150");
        EXPECT_EQ(countLines(log, "LevelSuccessFunction"), 1);
        EXPECT_EQ(countLines(log, "kgoijkl"), 1);  // the music stops for the jingle
        EXPECT_EQ(ads(), (std::vector<std::string>{"interstitial 2", "banner right"}));

        // The two checks bracket the half second from both sides, so a freeze that is early fails
        // as well as one that is late. Both are measured from t0, so the second call only steps
        // the remaining tenth.
        runUntil(t0, 0.45);
        EXPECT_EQ(play.timeScale(), 1.0f);
        EXPECT_TRUE(events().empty()) << "the completion is reported with the freeze";
        runUntil(t0, 0.55);
        EXPECT_EQ(play.timeScale(), 0.0f);
        // The report carries the index counted from 0, so winning level 3 gives "LevelComplete 2".
        EXPECT_EQ(events(), std::vector<std::string>{"LevelComplete " + std::to_string(c.index)});
    }
}

// A balance near the store's limit (an edited store, or years of play) stops at the limit instead of
// wrapping round to a debt, on the first nine levels and on the tenth.
TEST_F(Results, AWinNearTheCoinLimitStopsAtIt) {
    constexpr int kLimit = 2147483647;
    for (const bool last : {false, true}) {
        // A full win pays 150, so the first balance would pass the limit by 50 and the second has
        // no room for even one coin.
        for (const int balance : {kLimit - 100, kLimit}) {
            SCOPED_TRACE(testing::Message() << (last ? "tenth level" : "level 5") << ", balance " << balance);
            Constant::restoreInitialValues();
            play.fresh();
            load(last ? 9 : 4);
            play.ctx->prefs().setInt("CoinsController", balance);
            if (last)
                play.results().LevelSuccessFunc1();
            else
                play.results().LevelSuccessFunc();
            EXPECT_EQ(play.coins(), kLimit);
            // The panel still names the 150 earned, although only 100 or none of it fits into the
            // balance.
            EXPECT_EQ(play.get<Text>("scoreCoins").text, "150");
        }
    }
}

// The values sit close to the edges: 0.34 still gives one star and 0.35 two, and 0.999 stays at
// two because only a full 1.0 gives three. Both win entry points must sort them alike.
TEST_F(Results, EveryHealthValueFallsInExactlyOneTier) {
    const struct {
        float health;
        int stars;
    } tiers[] = {{0.0f, 1}, {0.34f, 1}, {0.35f, 2}, {0.68f, 2}, {0.8f, 2}, {0.999f, 2}, {1.0f, 3}};
    // Indexed by stars minus one, so a two-star win has to log "68f" once and neither of the other
    // lines.
    const char* logLines[] = {"34f", "68f", "1"};
    for (const bool last : {false, true}) {
        for (const auto& t : tiers) {
            SCOPED_TRACE(testing::Message()
                         << (last ? "tenth level" : "levels 1 to 9") << ", health " << t.health);
            Constant::restoreInitialValues();
            play.fresh();
            load(last ? 9 : 4);
            LogCapture log;
            // Set after the load, which would put it back to 1 and give every case three stars.
            Constant::health = t.health;
            if (last)
                play.results().LevelSuccessFunc1();
            else
                play.results().LevelSuccessFunc();

            EXPECT_EQ(play.coins(), 1000 + 50 * t.stars);
            EXPECT_EQ(play.get<Text>("scoreCoins").text, std::to_string(50 * t.stars));
            EXPECT_EQ(Constant::getStars(Constant::levelControllerVar), t.stars);
            for (int s = 1; s <= 3; ++s) {
                // The star objects exclude each other: two stars show star2 alone, not star1 and
                // star2 together.
                EXPECT_EQ(play.shown("star" + std::to_string(s)), s == t.stars) << "star" << s;
                // The tier's line on the first nine levels only.
                EXPECT_EQ(countLines(log, logLines[s - 1]), !last && s == t.stars ? 1 : 0) << logLines[s - 1];
            }
            if (last) {
                EXPECT_EQ(play.results().a, t.stars);
            }
            EXPECT_TRUE(play.shown("SuccessPanel"));
        }
    }
}

TEST_F(Results, AFailureShowsItsPanelReportsTheIndexAndFreezes) {
    load(6);
    LogCapture log;
    const double t0 = play.now();
    play.results().LeveFailFunc();
    EXPECT_TRUE(play.shown("FailPanel"));
    EXPECT_FALSE(play.shown("SuccessPanel"));
    EXPECT_FALSE(play.shown("Steer"));
    EXPECT_FALSE(play.shown("LowBattery"));
    EXPECT_FALSE(play.shown("riddenSounds"));
    EXPECT_EQ(play.coins(), 1000);
    // A failure stores no stars for the level and, as the balance above shows, pays nothing.
    EXPECT_EQ(Constant::getStars(6), 0);
    EXPECT_EQ(countLines(log, "LevelFailFunction"), 1);
    EXPECT_EQ(ads(), (std::vector<std::string>{"interstitial 2", "banner right"}));
    // A failure is reported at once, while a completion waits for the freeze. The second look
    // after 0.55 s makes sure the freeze adds no report of its own.
    EXPECT_EQ(events(), std::vector<std::string>{"LevelFail 6"});
    runUntil(t0, 0.55);
    EXPECT_EQ(play.timeScale(), 0.0f);
    EXPECT_EQ(events(), std::vector<std::string>{"LevelFail 6"}) << "no completion after a failure";
}

TEST_F(Results, RemoveAdsShowsNoAdOnAnyPanel) {
    const std::function<void(GameController&)> entries[] = {
        [](GameController& g) { g.LevelSuccessFunc(); },
        [](GameController& g) { g.LevelSuccessFunc1(); },
        [](GameController& g) { g.LeveFailFunc(); },
    };
    for (const auto& enter : entries) {
        Constant::restoreInitialValues();
        play.fresh();
        load(3);
        // Written after the load, so the preference has to be honoured when the result comes.
        play.ctx->prefs().setInt("RemoveAds", 1);
        enter(play.results());
        // One second goes past the freeze, which is when the two wins send their report. Only the
        // ads are switched off: each entry still has to report exactly once.
        play.ctx->stepSeconds(1);
        EXPECT_TRUE(ads().empty());
        EXPECT_EQ(events().size(), 1u);
    }
}

// Two results in one attempt (time and battery in one step, two no-touch volumes, a failure after a
// win): the first stands and the later ones change nothing.
TEST_F(Results, AnAttemptHasOneResult) {
    using Entry = void (GameController::*)();
    // The coins, panel and event expected are those of the first entry alone. For two wins that is
    // 1150 and not 1300, with one "LevelComplete 5".
    const struct {
        const char* name;
        Entry first, second;
        const char* panel;
        int coins;
        const char* event;
    } cases[] = {
        {"two failures in one step", &GameController::LeveFailFunc, &GameController::LeveFailFunc,
         "FailPanel", 1000, "LevelFail 5"},
        {"a failure after a win", &GameController::LevelSuccessFunc, &GameController::LeveFailFunc,
         "SuccessPanel", 1150, "LevelComplete 5"},
        {"a win after a failure", &GameController::LeveFailFunc, &GameController::LevelSuccessFunc,
         "FailPanel", 1000, "LevelFail 5"},
        {"two wins", &GameController::LevelSuccessFunc, &GameController::LevelSuccessFunc1, "SuccessPanel",
         1150, "LevelComplete 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Constant::restoreInitialValues();
        play.fresh();
        load(5);
        LogCapture log;
        GameController& results = play.results();
        (results.*c.first)();
        (results.*c.second)();
        // At 0.2 s the freeze is still pending, so the repeated call arrives while the simulation
        // runs. The second that follows carries the attempt past the freeze.
        play.ctx->stepSeconds(0.2f);
        (results.*c.second)();  // also later in the attempt, before the freeze
        play.ctx->stepSeconds(1);

        EXPECT_EQ(play.coins(), c.coins);
        EXPECT_TRUE(play.shown(c.panel));
        // The two flags add up as numbers, so 1 means that exactly one of the panels is visible.
        EXPECT_EQ(play.shown("FailPanel") + play.shown("SuccessPanel"), 1);
        // In the last case the ignored second win is the tenth level's, whose replay button must
        // not slip onto the panel of the first.
        EXPECT_FALSE(play.shown("ReplayLevel10"));
        EXPECT_EQ(countLines(log, "kgoijkl"), 1) << "one jingle";
        EXPECT_EQ(countLines(log, "LevelFailFunction") + countLines(log, "LevelSuccessFunction"), 1);
        EXPECT_EQ(play.services.ads->count("interstitial"), 1);
        EXPECT_EQ(events(), std::vector<std::string>{c.event});
        EXPECT_EQ(play.timeScale(), 0.0f);
    }
}

// newAttempt() reopens the attempt, so the second failure shows its panel, freezes, reports and
// asks for an interstitial just as the first did. Without it the failure would be ignored, as in
// AnAttemptHasOneResult.
TEST_F(Results, ARevivedAttemptCanEndAgain) {
    load(4);
    GameController& results = play.results();
    results.LeveFailFunc();
    play.ctx->stepSeconds(0.6f);
    ASSERT_EQ(play.timeScale(), 0.0f);

    // The revive: a new attempt, the fail panel away and the simulation running again.
    results.newAttempt();
    play.at("FailPanel").setActive(false);
    play.ctx->runtime().clock().setTimeScale(1);
    play.ctx->stepSeconds(2);
    results.LeveFailFunc();
    EXPECT_TRUE(play.shown("FailPanel"));
    play.ctx->stepSeconds(0.6f);
    EXPECT_EQ(play.timeScale(), 0.0f);
    EXPECT_EQ(events(), (std::vector<std::string>{"LevelFail 4", "LevelFail 4"}));
    EXPECT_EQ(play.services.ads->count("interstitial"), 2);
}

// The failure's freeze is due at 0.5 s, but the new attempt begins at 0.2 s and has to call it
// off. At 1.2 s the clock must still run at full speed.
TEST_F(Results, ARevivalBeforeTheFreezeIsNotFrozenByIt) {
    load(4);
    play.results().LeveFailFunc();
    play.ctx->stepSeconds(0.2f);
    play.results().newAttempt();
    play.ctx->stepSeconds(1);
    EXPECT_EQ(play.timeScale(), 1.0f);
}

// Parking after a no-touch contact wins nothing; the contact's failure, due up to 1.5 s later, must
// still find a running simulation to show its panel in.
TEST_F(Results, ASkippedWinLeavesTheFreezeToTheFailure) {
    load(1);
    // Cleared after the load, because the controller's start sets it to true.
    Constant::SuccessandFail = false;
    play.results().LevelSuccessFunc();
    // A skipped win still takes the steering away but leaves the battery warning, so the two are
    // not hidden under the same condition.
    EXPECT_FALSE(play.shown("Steer"));
    EXPECT_TRUE(play.shown("LowBattery"));
    EXPECT_FALSE(play.shown("SuccessPanel"));
    // More than twice the usual half second, so a freeze scheduled by the skipped win would have
    // struck by now.
    play.ctx->stepSeconds(1.2f);
    EXPECT_EQ(play.timeScale(), 1.0f);
    EXPECT_EQ(play.coins(), 1000);
    EXPECT_TRUE(ads().empty());

    // The skipped win did not count as the attempt's result, so this failure is accepted and
    // brings its own freeze.
    play.results().LeveFailFunc();
    EXPECT_TRUE(play.shown("FailPanel"));
    play.ctx->stepSeconds(0.6f);
    EXPECT_EQ(play.timeScale(), 0.0f);
    EXPECT_EQ(events(), std::vector<std::string>{"LevelFail 1"});
}

// Each static gets a value other than its starting one before the load, so the checks pass only if
// the start really writes it. The collision count starts at 1, not 0.
TEST_F(Results, StartResetsTheAttemptsFlagsAndCloseRestartsTheClock) {
    Constant::SuccessandFail = false;
    Constant::health = 0.5f;
    Constant::collision = 7;
    Constant::Charging = false;
    load(0);
    EXPECT_TRUE(Constant::SuccessandFail);
    EXPECT_EQ(Constant::health, 1.0f);
    EXPECT_EQ(Constant::collision, 1);
    EXPECT_TRUE(Constant::Charging);

    Constant::time = false;
    play.results().Close();  // no intro and no screen in this scene: only the clock flag
    EXPECT_TRUE(Constant::time);
}

}  // namespace
