/*
 * Tests what happens when the bike touches a no-touch volume. A contact clears
 * Constant::SuccessandFail and the volume's OneTime at once, while the fail panel follows 1.5 s
 * later and the scene freezes after that. Because of these delays the tests add up their steps to
 * look before and after each due time. They cover two contacts close together, contacts that must
 * not fail the level, and a contact during a parking countdown.
 */
#include "LevelPlayScene.h"

#include "level/CollisionDetector.h"
#include "level/ParkIt.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace level_test;

namespace {

// The zones stand 20 apart and away from the origin, so the bike can be put into one without
// touching the other.
const json kZoneA = json::array({20, 0, 0});
const json kZoneB = json::array({40, 0, 0});
const json kInA = json::array({20, 0.2, 0});
const json kInB = json::array({40, 0.2, 0});

std::vector<json> noTouchScene() {
    std::vector<json> objects = resultsController();
    objects.push_back(volume("zoneA", kZoneA, {{"type", "CollisionDetector"}}));
    objects.push_back(volume("zoneB", kZoneB, {{"type", "CollisionDetector"}}));
    // The bike goes last because a later test changes its tag through objects.back(); anything
    // appended after it here would be retagged instead.
    for (const json& o : bike()) objects.push_back(o);
    return objects;
}

// Counts lines that equal the text exactly, so the result is the number of times the failure was
// logged.
int failLines(const LogCapture& log) {
    return static_cast<int>(std::count(log.lines().begin(), log.lines().end(), "LevelFailFunction"));
}

class NoTouch : public LevelPlayTest {};

TEST_F(NoTouch, TwoVolumesAFractionOfASecondApartFailOnce) {
    Constant::levelControllerVar = 3;
    LevelPlay play;
    play.load(noTouchScene());
    LogCapture log;
    play.moveBike(kInA);
    play.ctx->stepSeconds(0.3f);
    EXPECT_FALSE(Constant::SuccessandFail);
    EXPECT_FALSE(play.get<CollisionDetector>("zoneA").OneTime) << "the hit sound played";
    play.moveBike(kInB);
    play.ctx->stepSeconds(0.1f);
    EXPECT_FALSE(play.get<CollisionDetector>("zoneB").OneTime) << "each volume has its own hit sound";
    EXPECT_FALSE(play.shown("FailPanel"));

    // This brings the time to 1.6 s after the first contact. The second contact came at 0.3 s, so
    // its own failure is due at 1.8 s and is still pending here.
    play.ctx->stepSeconds(1.2f);  // the first contact's failure is due 1.5 s after it
    EXPECT_TRUE(play.shown("FailPanel"));
    EXPECT_FALSE(Constant::time);
    // Now 3.1 s have passed and both failures have come due, yet there must be one log line, one
    // event and one ad.
    play.ctx->stepSeconds(1.5f);  // the second one's too, before the freeze
    EXPECT_EQ(play.timeScale(), 0.0f);
    EXPECT_EQ(failLines(log), 1);
    EXPECT_EQ(play.services.analytics->events, std::vector<std::string>{"LevelFail 3"});
    EXPECT_EQ(play.services.ads->count("interstitial"), 1);
}

TEST_F(NoTouch, OnlyThePlayerCountsAndTheFreeRideNeverFails) {
    const struct {
        const char* name;
        int index;
        bool tagged;
        bool marks;
    } cases[] = {
        {"the free ride", 10, true, true},
        {"an untagged body", 3, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's contact leaves SuccessandFail false, so without this reset the next
        // case would start with the contact already marked.
        Constant::restoreInitialValues();
        Constant::levelControllerVar = c.index;
        LevelPlay play;
        std::vector<json> objects = noTouchScene();
        if (!c.tagged) objects.back()["tag"] = "Untagged";
        play.load(objects);
        play.moveBike(kInA);
        play.ctx->stepSeconds(0.1f);
        // When marks is true the contact clears both flags. The free ride does react to the
        // contact and only skips the failure, while the untagged body changes nothing.
        EXPECT_EQ(Constant::SuccessandFail, !c.marks);
        EXPECT_EQ(play.get<CollisionDetector>("zoneA").OneTime, !c.marks);
        // At 2.6 s both the 1.5 s failure delay and the 2 s pause of the hit sound are over, so a
        // panel still hidden means that no failure is coming.
        play.ctx->stepSeconds(2.5f);
        EXPECT_TRUE(play.get<CollisionDetector>("zoneA").OneTime) << "the hit sound may play again after 2 s";
        EXPECT_FALSE(play.shown("FailPanel"));
        EXPECT_TRUE(Constant::time);
        EXPECT_EQ(play.timeScale(), 1.0f);
        EXPECT_TRUE(play.services.analytics->events.empty());
    }
}

// The bike stands in the spot; 2.5 s into the countdown it touches a no-touch volume. The win at 3 s
// is skipped and the contact's failure at 4 s shows its panel on a scene that was not frozen first.
TEST_F(NoTouch, ParkingAfterAContactEndsOnTheFailPanel) {
    Constant::levelControllerVar = 2;
    LevelPlay play;
    std::vector<json> objects = noTouchScene();
    objects.push_back(volume("spot", json::array({0, 0, 0}), {{"type", "ParkIt"}}));
    json zone = volume("zoneAtSpot", json::array({0, 0, 0}), {{"type", "CollisionDetector"}});
    // Starts inactive because it lies on top of the parking spot. Switching it on later makes the
    // contact happen without moving the bike, which would disturb the countdown.
    zone["active"] = false;
    objects.push_back(zone);
    play.load(objects);
    // A known balance, so that a reward paid for the skipped win would show in the final coin
    // check.
    play.ctx->prefs().setInt("CoinsController", 1000);
    play.moveBike(json::array({0, 0.2, 0}));
    play.ctx->stepSeconds(2.5f);
    ASSERT_TRUE(play.get<ParkIt>("spot").a);

    play.at("zoneAtSpot").setActive(true);
    // Now at 3.5 s: the win was due at 3 s, but the contact at 2.5 s has its failure due only at 4
    // s, so neither panel may show yet.
    play.ctx->stepSeconds(1);
    EXPECT_FALSE(play.get<ParkIt>("spot").a) << "the countdown ended";
    EXPECT_FALSE(play.shown("SuccessPanel"));
    EXPECT_FALSE(play.shown("FailPanel"));
    EXPECT_EQ(play.timeScale(), 1.0f);

    // At 5 s the failure has shown its panel and the freeze after it has taken effect.
    play.ctx->stepSeconds(1.5f);
    EXPECT_TRUE(play.shown("FailPanel"));
    EXPECT_FALSE(play.shown("SuccessPanel"));
    EXPECT_EQ(play.timeScale(), 0.0f);
    EXPECT_EQ(play.coins(), 1000);
    EXPECT_EQ(play.services.analytics->events, std::vector<std::string>{"LevelFail 2"});
}

}  // namespace
