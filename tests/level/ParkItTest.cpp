/*
 * Drives a parking spot from the bike's arrival to the win. The bike is teleported into the
 * trigger volume, a later physics step notices it, the spot counts down on its screen, and the
 * results controller then shows the success panel. The tests follow this through the panels, the
 * pending scheduler calls and the flags in Constant. Those flags outlive a LevelPlay, so each case
 * restores them and sets its level index before it builds and loads a scene.
 */
#include "LevelPlayScene.h"

#include "level/ParkIt.h"
#include "platform/core/Clock.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

using namespace level_test;

namespace {

const json kSpot = json::array({0, 0, 0});
// At this height the bike's box spans y from 0.75 to 1.25, well inside the trigger, which reaches
// from 0 to 2.
const json kInSpot = json::array({0, 0.2, 0});

// The spot refers to its screen and lines by id, so they may come later in the list. At the start
// the countdown screen and the green line are hidden and the yellow line is shown, the state that
// leaving the spot must bring back.
std::vector<json> parkingScene() {
    std::vector<json> objects = resultsController();
    objects.push_back(volume("spot", kSpot,
                             {{"type", "ParkIt"},
                              {"CountDown", "#countDown"},
                              {"countdownScreen", "#countdownScreen"},
                              {"greenLine", "#greenLine"},
                              {"YellowLine", "#yellowLine"}}));
    objects.push_back(child("countdownScreen", "hud", false));
    // The text object is active in itself and is hidden only through its parent, so the tests ask
    // the countdown screen whether a number can be seen.
    objects.push_back(child("countDown", "countdownScreen", true,
                            json::array({{{"type", "RectTransform"}}, {{"type", "Text"}}})));
    objects.push_back(child("greenLine", "spot", false));
    objects.push_back(child("yellowLine", "spot", true));
    for (const json& o : bike()) objects.push_back(o);
    return objects;
}

class Parking : public LevelPlayTest {
protected:
    ParkIt& spot(LevelPlay& play) { return play.get<ParkIt>("spot"); }
};

// Whatever the frame rate, the spot counts simulation seconds: 3, 2 and 1 a second each, and the
// win 3 s after the bike began to stand in it, with one timed call however long it stands.
TEST_F(Parking, CountsThreeSecondsAtAnyFrameRate) {
    for (const float fps : {30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(testing::Message() << fps << " frames a second");
        Constant::restoreInitialValues();
        Constant::levelControllerVar = 4;
        LevelPlay play(1.0f / fps);
        play.load(parkingScene());
        // The scene sets no gameController on the spot, so the spot has to find it by itself.
        ASSERT_EQ(spot(play).gameController.get(), &play.results()) << "found at start-up";
        // Taken after loading, so calls that other components scheduled at start-up are not
        // charged to the spot.
        const std::size_t callsBefore = play.ctx->runtime().scheduler().pendingCalls();
        play.moveBike(kInSpot);

        double stoodAt = -1, wonAt = -1;
        std::vector<std::pair<std::string, double>> shownSince;  // each number and when it came
        // Gives up after 6 simulated seconds, 180 frames at 30 a second. Without a win, wonAt
        // stays at -1 and the assertion after the loop fails.
        for (int frame = 0; frame < static_cast<int>(6 * fps) && wonAt < 0; ++frame) {
            play.ctx->step();
            // Time is measured from the frame in which the spot sees the bike, not from the
            // teleport, which takes effect only with a physics step.
            if (stoodAt < 0 && Constant::touch) stoodAt = play.now();
            const std::string& text = play.get<Text>("countDown").text;
            // The number on the countdown screen, while that is shown.
            if (play.shown("countdownScreen") && (shownSince.empty() || shownSince.back().first != text))
                shownSince.emplace_back(text, play.now());
            // The limit of one extra call holds up to the win. After it the check stops, because
            // the win has delayed work of its own, such as the analytics event.
            if (stoodAt >= 0 && !play.shown("SuccessPanel")) {
                EXPECT_LE(play.ctx->runtime().scheduler().pendingCalls(), callsBefore + 1)
                    << "no calls piling up";
            }
            if (play.shown("SuccessPanel")) wonAt = play.now();
        }
        ASSERT_GE(stoodAt, 0);
        ASSERT_GE(wonAt, 0) << "no win";
        const double frame = 1.0 / fps;
        EXPECT_GE(wonAt - stoodAt, 3.0);
        // The win may come late by one physics step and one frame, as it is noticed only at those
        // moments. The last term absorbs rounding.
        EXPECT_LE(wonAt - stoodAt, 3.0 + Clock::kFixedStep + frame + 1e-6);
        // An entry is added only when the text changes, so three entries mean 3, 2 and 1, with no
        // other number shown in between.
        ASSERT_EQ(shownSince.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shownSince[static_cast<std::size_t>(i)].first, std::to_string(3 - i));
        EXPECT_NEAR(shownSince[1].second - shownSince[0].second, 1.0, frame + 1e-6);
        EXPECT_NEAR(shownSince[2].second - shownSince[1].second, 1.0, frame + 1e-6);
        EXPECT_FALSE(play.shown("countdownScreen"));
        EXPECT_TRUE(play.shown("greenLine"));
        EXPECT_FALSE(play.shown("yellowLine"));
        EXPECT_FALSE(Constant::time) << "the clock stands while the bike is parked";
        EXPECT_FALSE(spot(play).a);
        // The event is not sent in the frame of the win but within the second after it.
        EXPECT_EQ(play.services.analytics->events.size(), 0u);
        play.ctx->stepSeconds(1);
        EXPECT_EQ(play.services.analytics->events, std::vector<std::string>{"LevelComplete 4"});
    }
}

TEST_F(Parking, TheLastLevelsWinTheTenthLevelsWay) {
    for (const int index : {8, 9, 10}) {
        SCOPED_TRACE(index);
        Constant::restoreInitialValues();
        Constant::levelControllerVar = index;
        LevelPlay play;
        play.load(parkingScene());
        play.moveBike(kInSpot);
        // Three seconds of countdown, and 0.2 s for the physics to notice the bike.
        play.ctx->stepSeconds(3.2f);
        EXPECT_TRUE(play.shown("SuccessPanel"));
        // Index 8 still wins the ordinary way. The extra replay object appears from index 9 on.
        EXPECT_EQ(play.shown("ReplayLevel10"), index >= 9);
    }
}

// Leaving the spot (the bike, or any other body) starts the countdown again from 4 and lets the
// clock run; the bike wins 3 s after it stands in the spot again.
TEST_F(Parking, LeavingResetsTheCountdown) {
    const struct {
        const char* name;
        bool bikeLeaves;
    } cases[] = {{"the bike rolls out", true}, {"another body leaves while the bike stands", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Constant::restoreInitialValues();
        Constant::levelControllerVar = 2;
        LevelPlay play;
        std::vector<json> objects = parkingScene();
        // The walker starts inside the trigger, clear of the bike, so moving it away later makes a
        // real exit while the bike stays.
        json walker =
            object("walker", true,
                   json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                {{"type", "SphereCollider"}, {"radius", 0.3}}}));
        walker["position"] = {1, 0.5, 1};
        if (!c.bikeLeaves) objects.push_back(walker);
        play.load(objects);
        play.moveBike(kInSpot);
        // Half a second is left at this point. A countdown that was not reset would win after 0.5
        // s instead of 3 s and miss the expectation at the end.
        play.ctx->stepSeconds(2.5f);
        ASSERT_FALSE(Constant::time);
        ASSERT_TRUE(play.shown("countdownScreen"));

        // The new countdown is timed from here when the walker leaves, and from the bike's return
        // in the other case.
        double back = play.now();
        if (c.bikeLeaves) {
            play.moveBike(kAway);
            play.ctx->step(3);
            EXPECT_EQ(spot(play).timeLeft, 4.0f);
            EXPECT_TRUE(Constant::time);
            EXPECT_FALSE(Constant::touch);
            EXPECT_FALSE(play.shown("countdownScreen"));
            EXPECT_FALSE(play.shown("greenLine"));
            EXPECT_TRUE(play.shown("yellowLine"));
            EXPECT_FALSE(spot(play).isInvoking()) << "nothing left scheduled";
            play.ctx->stepSeconds(1);
            play.moveBike(kInSpot);
            back = play.now();
        } else {
            play.get<Rigidbody>("walker").teleport(Vec3(30, 0.5f, 0), Quat(1, 0, 0, 0));
        }
        // At 60 frames a second, 300 frames allow 5 s for a countdown of 3 s.
        for (int frame = 0; frame < 300 && !play.shown("SuccessPanel"); ++frame) play.ctx->step();
        EXPECT_NEAR(play.now() - back, 3.0, 0.1) << "a whole countdown again";
    }
}

}  // namespace
