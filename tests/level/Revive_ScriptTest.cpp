/*
 * Tests how a revive button ties its subscription to the ad service's completed-video event to
 * being enabled and shown, and that pressing it requests a rewarded video. A second scene built on
 * the bare test context runs the same button without the level's services.
 */
#include "LevelPlayScene.h"

#include "level/Revive_Script.h"

#include <gtest/gtest.h>

using namespace level_test;

namespace {

class Revive : public LevelPlayTest {};

TEST_F(Revive, ListensForTheWatchedVideoOnlyWhileEnabled) {
    LevelPlay play;
    play.load({object("reviveButton", true, json::array({{{"type", "Revive_Script"}}}))});
    // Held by reference, so each size() below reads the live subscriber count after the button has
    // been switched.
    Event<>& completed = play.services.ads->rewardedVideoCompleted;
    EXPECT_EQ(completed.size(), 1u);
    Revive_Script& revive = play.get<Revive_Script>("reviveButton");
    revive.setEnabled(false);
    EXPECT_EQ(completed.size(), 0u);
    revive.setEnabled(true);
    play.at("reviveButton").setActive(false);
    play.at("reviveButton").setActive(true);
    EXPECT_EQ(completed.size(), 1u) << "one subscription however often it is shown";
    // Without a gameplay screen a finished video changes nothing and fails nothing.
    play.services.ads->finishVideo();

    revive.Revive_My_Health();
    EXPECT_EQ(play.services.ads->calls, std::vector<std::string>{"rewarded 4"});
}

TEST_F(Revive, RunsWithoutAnAdService) {
    SceneTestContext ctx;
    // Set up before the scene loads, so the final check also covers errors logged while loading
    // and starting.
    LogCapture log;
    ctx.loadJson(
        json{{"objects", {object("reviveButton", true, json::array({{{"type", "Revive_Script"}}}))}}});
    ctx.step();
    ctx.object("reviveButton")->getComponent<Revive_Script>()->Revive_My_Health();
    ctx.object("reviveButton")->setActive(false);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
