/*
 * Checks the two ways in which an attempt runs out on the gameplay screen, the countdown and the
 * battery, and what refills them: charging, time offers and a revive. Tests place TimeLeft or the
 * battery's fill right beside a boundary and let steps of 0.02 s carry it across, then read the
 * timer, the warning and the failures that CountingScreen recorded. Constant::time has to be true
 * for the battery to drain, and the countdown also needs a level index of 3 or more. Both values
 * change on every step, so what a check expects depends on how many steps ran before it.
 */
#include "level/GamePlayUIControllerTest.h"

#include "bike/BikeControl.h"

namespace {

using ScreenClock = GameplayScreenTest;

const Color kWhite{1, 1, 1, 1};
const Color kYellow{1.0f, 0.92f, 0.016f, 1};
const Color kRed{1, 0, 0, 1};

// Prints each float in full and includes alpha, so two strings are equal only when the colours are
// exactly equal.
std::string rgb(const Color& c) { return fmt::format("({}, {}, {}, {})", c.r, c.g, c.b, c.a); }

TEST_F(ScreenClock, TimerShowsWholeMinutesAndSecondsAndColoursByTheTimeLeft) {
    Constant::levelControllerVar = 5;
    CountingScreen& s = ride();
    Text& timer = *s.TimerText;
    // One physics step after each value is set; the colour at exactly 30 or 10 stays as it was.
    const struct {
        float set;
        float after;  // 0: not checked exactly
        const char* text;
        Color color;
    } steps[] = {
        {125.72f, 0, "02:05", kWhite},  {30.02f, 30, "00:30", kWhite},  {29.52f, 0, "00:29", kYellow},
        {10.02f, 10, "00:10", kYellow}, {9.99f, 0, "00:09", kRed},      {30.02f, 30, "00:30", kRed},
        {10.02f, 10, "00:10", kRed},    {600.5f, 0, "10:00", kWhite},   {10.02f, 10, "00:10", kWhite},
        {5999.9f, 0, "99:59", kWhite},  {6000.5f, 0, "100:00", kWhite}, {0.9f, 0, "00:00", kRed},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.set);
        s.TimeLeft = c.set;
        ctx.step();
        if (c.after != 0) {
            // If the subtraction missed 30 or 10 by a rounding error, the row would test one side
            // of the boundary and not the boundary itself.
            ASSERT_EQ(s.TimeLeft, c.after) << "the boundary is not hit exactly";
        }
        EXPECT_EQ(Constant::timelefttt, s.TimeLeft);
        EXPECT_EQ(timer.text, c.text);
        EXPECT_EQ(rgb(timer.color), rgb(c.color));
    }
}

TEST_F(ScreenClock, CountdownRunsFromTheFourthLevelOnlyAndFailsOnceAtZero) {
    const struct {
        int index;
        bool counts;
    } levels[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, true}, {9, true}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.index);
        resetStatics();
        Constant::levelControllerVar = l.index;
        CountingScreen& s = ride();
        // Reaches zero on the third step: 0.03, 0.01, -0.01.
        s.TimeLeft = 0.05f;
        // Fifty steps make one second, longer than the half second between the failure and the
        // freeze. TimeLeft therefore ends near -0.5, which the bound of -0.4 allows for.
        ctx.step(50);
        if (l.counts) {
            EXPECT_LT(s.TimeLeft, -0.4f) << "the clock runs on until the results freeze the scene";
            ASSERT_EQ(s.failures.size(), 1u) << "later steps at or below zero raise nothing";
            // Together these two bounds say that the failure came on the very first step at or
            // below zero.
            EXPECT_LE(s.failures[0].timeLeft, 0.0f);
            EXPECT_GT(s.failures[0].timeLeft, -kStep);
            EXPECT_EQ(s.TimerText->text, "00:00");
        } else {
            EXPECT_EQ(s.TimeLeft, 0.05f);
            EXPECT_TRUE(s.failures.empty());
            // The text written in the scene is still there, so the timer was never updated on a
            // level without a countdown.
            EXPECT_EQ(s.TimerText->text, "scene");
        }
    }
}

TEST_F(ScreenClock, SecondLevelKeepsItsEightySecondsAndFourthHidesARunningTimer) {
    Constant::levelControllerVar = 1;
    CountingScreen& second = ride();
    ctx.step(100);
    EXPECT_EQ(second.TimeLeft, 80.0f);

    resetStatics();
    Constant::levelControllerVar = 3;
    CountingScreen& fourth = ride();
    ctx.step(100);
    EXPECT_FALSE(shown("timerHide"));
    // The test steps 100 times but 101 are counted, because one step has already run when ride()
    // returns. The result is about 87.98 s, although the timer itself is hidden.
    EXPECT_NEAR(fourth.TimeLeft, 90 - 101 * kStep, 1e-3);
}

TEST_F(ScreenClock, BatteryDrainsWhileTheClockRunsAndWarnsBetweenAFifthAndAQuarter) {
    Constant::levelControllerVar = 2;
    CountingScreen& s = ride();
    // Each row loses 0.0003 in its one step, so 0.2503 lands on 0.25, where the warning already
    // shows. The value 0.2803 appears with the warning on and off to prove that the band between
    // 0.25 and 0.3 changes neither.
    const struct {
        float before;
        bool warningBefore;
        bool warningAfter;
    } cases[] = {
        {0.5f, true, false},    // above 0.3: hidden
        {0.3002f, true, true},  // 0.2999: between 0.25 and 0.3 the warning keeps its state
        {0.2803f, true, true},  {0.2803f, false, false}, {0.2503f, false, true},  // 0.25: shown
        {0.2203f, false, true}, {0.1990f, true, false},                           // below 0.2: hidden
        {0.05f, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        s.healthh->setFillAmount(c.before);
        setShown("lowCharging", c.warningBefore);
        ctx.step();
        EXPECT_NEAR(fill(s), c.before - 0.0003f, 1e-6);
        EXPECT_EQ(shown("lowCharging"), c.warningAfter);
    }

    // the clock stopped: no drain and the warning is left alone
    Constant::time = false;
    // Lies in the range where a running clock would bring up the warning, so its absence shows
    // that the whole check is skipped.
    s.healthh->setFillAmount(0.24f);
    setShown("lowCharging", false);
    ctx.step(20);
    EXPECT_EQ(fill(s), 0.24f);
    EXPECT_FALSE(shown("lowCharging"));
    EXPECT_TRUE(s.failures.empty());
}

TEST_F(ScreenClock, EmptyBatteryFailsOnceAlsoWhileTheClockIsStopped) {
    Constant::levelControllerVar = 2;
    CountingScreen& s = ride();
    Constant::time = false;
    // Written directly, since a stopped clock would never drain the bar to zero. The test for an
    // empty bar must not depend on that clock.
    s.healthh->setFillAmount(0);
    ctx.step();
    ASSERT_EQ(s.failures.size(), 1u);
    // The flag is down after the failure, and twenty more steps at zero add no second one.
    EXPECT_FALSE(s.failOnetime);
    ctx.step(20);
    EXPECT_EQ(s.failures.size(), 1u);
}

// Both cross zero in the same step: 0.01 - 0.02 falls below, and 0.0002 - 0.0003 is held at 0. The
// order counts, because the results accept only the first outcome of an attempt.
TEST_F(ScreenClock, TimeAndBatteryRunningOutInOneStepRaiseTimeThenBattery) {
    Constant::levelControllerVar = 6;
    CountingScreen& s = ride();
    s.TimeLeft = 0.01f;
    s.healthh->setFillAmount(0.0002f);
    ctx.step();
    ASSERT_EQ(s.failures.size(), 2u);
    EXPECT_LE(s.failures[0].timeLeft, 0.0f);
    EXPECT_EQ(s.failures[1].battery, 0.0f);
}

TEST_F(ScreenClock, ChargingFillsTheBarLoopsTheMeterAndStopsTheClockWhenFull) {
    for (int index : {3, 5}) {
        SCOPED_TRACE(index);
        resetStatics();
        Constant::levelControllerVar = index;
        Constant::bikeIndex = 2;
        CountingScreen& s = ride();
        s.healthh->setFillAmount(0.9f);
        setShown("lowCharging", true);
        s.Charging();
        // One call adds 0.004. Charging is called without stepping in between, so no drain blurs
        // the number.
        EXPECT_NEAR(fill(s), 0.904f, 1e-6);
        EXPECT_TRUE(shown("particles2"));
        EXPECT_FALSE(shown("particles0"));
        EXPECT_FALSE(shown("lowCharging"));
        EXPECT_TRUE(shown("refueling"));
        // The meter moves four times as fast on index 3 as on index 5.
        const float meterStep = index == 3 ? 0.08f : 0.02f;
        EXPECT_NEAR(s.Refueling->fillAmount, meterStep, 1e-6);
        // Half a step short of full, so the next call goes past 1 (0.96 + 0.08 on index 3) and
        // must start the meter again at 0.
        s.Refueling->setFillAmount(1 - meterStep / 2);
        s.Charging();
        EXPECT_EQ(s.Refueling->fillAmount, 0.0f) << "the meter starts over once it is full";
        EXPECT_TRUE(Constant::time && Constant::Charging);

        // 0.997 + 0.004 would be 1.001. The bar stops at exactly 1, and reaching it ends the
        // charging and halts the clock.
        s.healthh->setFillAmount(0.997f);
        s.Charging();
        EXPECT_EQ(fill(s), 1.0f);
        EXPECT_FALSE(Constant::time);
        EXPECT_FALSE(Constant::Charging);
        EXPECT_FALSE(shown("refueling"));
        EXPECT_TRUE(shown("chargingFull"));
        EXPECT_FALSE(shown("particles2"));
        ctx.step(10);
        EXPECT_EQ(fill(s), 1.0f) << "the clock waits for the message to be closed";

        s.TimePopupCross1();
        EXPECT_TRUE(Constant::time);
        EXPECT_FALSE(shown("chargingFull"));
        EXPECT_FALSE(shown("errorPopup"));
        EXPECT_FALSE(shown("store"));
        EXPECT_EQ(timeScale(), 1.0f);
    }
}

TEST_F(ScreenClock, ChargingWithABikeIndexWithoutParticlesStillCharges) {
    // Above the bike indexes that have particles in this scene; the bar still has to gain its
    // 0.004.
    Constant::bikeIndex = 7;
    CountingScreen& s = ride();
    s.healthh->setFillAmount(0.5f);
    s.Charging();
    EXPECT_NEAR(fill(s), 0.504f, 1e-6);
}

// The balance of 250 is enough for the first two offers but not for the third, and not a coin is
// taken in any case. An accepted offer sets the time and does not add to it: 5 s become 30, not
// 35.
TEST_F(ScreenClock, TimeOffersOnlyTestTheBalance) {
    const struct {
        void (GamePlayUIController::*offer)();
        const char* name;
        // In a refused row the two numbers that follow are only placeholders, as that branch
        // compares with the values set before the click.
        bool enough;
        float fill;
        float seconds;
    } offers[] = {
        {&GamePlayUIController::Sec30, "Sec30", true, 0.4f, 30},
        {&GamePlayUIController::Sec60, "Sec60", true, 0.75f, 60},
        {&GamePlayUIController::Sec90, "Sec90", false, 0, 0},
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.name);
        resetStatics();
        Constant::levelControllerVar = 5;
        ctx.prefs().setInt("CoinsController", 250);
        Options opts;
        opts.withBike = true;
        CountingScreen& s = ride(opts);
        ctx.step();
        EXPECT_EQ(s.totalcoins->text, "250");
        s.healthh->setFillAmount(0.1f);
        s.TimeLeft = 5;
        setShown("store", true);
        // The state in which the store is open. An accepted offer has to undo it, while a refused
        // one leaves it and also silences the music and the bike.
        ctx.runtime().clock().setTimeScale(0);
        Constant::time = false;
        ASSERT_TRUE(musicPlaying());

        (s.*o.offer)();
        EXPECT_EQ(ctx.prefs().getInt("CoinsController"), 250);
        if (o.enough) {
            EXPECT_EQ(fill(s), o.fill);
            EXPECT_EQ(s.TimeLeft, o.seconds);
            EXPECT_FALSE(shown("store"));
            EXPECT_FALSE(shown("errorPopup"));
            EXPECT_EQ(timeScale(), 1.0f);
            EXPECT_TRUE(Constant::time);
            EXPECT_TRUE(musicPlaying());
            EXPECT_TRUE(shown("bikeSounds"));
        } else {
            EXPECT_TRUE(shown("errorPopup"));
            EXPECT_FALSE(shown("bikeSounds"));
            EXPECT_FALSE(musicPlaying());
            EXPECT_EQ(fill(s), 0.1f);
            EXPECT_EQ(s.TimeLeft, 5.0f);
            EXPECT_EQ(timeScale(), 0.0f);
            EXPECT_FALSE(Constant::time);
        }
    }
}

TEST_F(ScreenClock, ClosingTheOfferResumesWithSoundByTheSwitch) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        resetStatics();
        CountingScreen& s = ride();
        // True stands for sound on, so closing the store must not bring the volume back for a
        // player who switched it off.
        Constant::MuteManager = soundOn;
        setShown("store", true);
        ctx.runtime().clock().setTimeScale(0);
        Constant::time = false;
        s.TimePopupCross();
        EXPECT_FALSE(shown("store"));
        EXPECT_TRUE(Constant::time);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_EQ(master(), soundOn ? 1.0f : 0.0f);
    }
}

TEST_F(ScreenClock, ReviveAfterATimeOutGivesTwoMinutesAndTheNextTimeOutFailsAgain) {
    Constant::levelControllerVar = 4;
    CountingScreen& s = ride();
    setShown("failPanel", true);
    setShown("reviveHealth", true);
    // Two steps bring this to -0.01 and raise the first failure.
    s.TimeLeft = 0.03f;
    ctx.step(2);
    ASSERT_EQ(s.failures.size(), 1u);
    ctx.runtime().clock().setTimeScale(0);  // as the results freeze the scene

    s.RewardAfterVideo();
    EXPECT_EQ(s.newAttempts, 1);
    EXPECT_FALSE(shown("failPanel"));
    EXPECT_FALSE(shown("reviveHealth"));
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(fill(s), 1.0f);
    EXPECT_EQ(s.TimeLeft, 120.0f);

    // A full bar lasts about 67 s: the battery has not failed this attempt yet, so it may now; the
    // clock runs out at 120 s and fails again.
    while (s.failures.size() < 2 && s.TimeLeft > 50) ctx.step();
    // A full bar loses 0.0003 per step and lasts about 3333 steps, or 66.7 s, which leaves some 53
    // s of the 120. The loop's limit of 50 is reached only if the battery raised no failure.
    ASSERT_EQ(s.failures.size(), 2u);
    EXPECT_EQ(s.failures[1].battery, 0.0f);
    EXPECT_GT(s.failures[1].timeLeft, 50.0f);
    // The results freeze the scene half a second after that failure; the clock goes on once it runs.
    ctx.stepSeconds(0.6f);
    ctx.runtime().clock().setTimeScale(1);
    // Stops a tenth of a second before zero to show that nothing fails early; the next 0.2 s then
    // cross it.
    ctx.stepSeconds(s.TimeLeft - 0.1f);
    ASSERT_EQ(s.failures.size(), 2u);
    ctx.stepSeconds(0.2f);
    ASSERT_EQ(s.failures.size(), 3u);
    EXPECT_LE(s.failures[2].timeLeft, 0.0f);
}

// The revive fills the bar but does not arm the battery's failure again, unlike that of the
// countdown. Draining it a second time ends at 0 with the count still at one.
TEST_F(ScreenClock, ReviveAfterAnEmptyBatteryDoesNotFailOnTheNextEmptyBattery) {
    Constant::levelControllerVar = 2;
    CountingScreen& s = ride();
    // Empties in two steps: 0.0001 is left after the first, and the second is held at 0.
    s.healthh->setFillAmount(0.0004f);
    ctx.step(2);
    ASSERT_EQ(s.failures.size(), 1u);

    s.RewardAfterVideo();
    EXPECT_EQ(fill(s), 1.0f);
    EXPECT_EQ(s.newAttempts, 1);
    s.healthh->setFillAmount(0.0004f);
    ctx.step(20);
    EXPECT_EQ(fill(s), 0.0f);
    EXPECT_EQ(s.failures.size(), 1u);
}

}  // namespace
