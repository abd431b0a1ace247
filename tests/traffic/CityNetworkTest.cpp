// The road network of the generated city, as the gameplay scene loads it.
#include "NetworkInvariants.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(CityNetwork, TheGameplaySceneLoadsANetworkThatKeepsEveryStoredInvariant) {
    Constant::restoreInitialValues();
    LogCapture log;
    SceneTestContext ctx;
    ctx.load("SmallCity (Touch) 1");
    ctx.step(2);
    // Start-up reports nothing: no missing link, no exit a car could not take.
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();

    NetworkCheck check;
    check.waypointLayer = 11;  // "Node", where the spawner looks for waypoints
    const NetworkSummary net = checkRoadNetwork(ctx.scene(), check);
    EXPECT_EQ(net.paths, 84);  // every segment between two of the 7 x 7 junctions
    EXPECT_EQ(net.junctions, 49);
    EXPECT_GT(net.litJunctions, 0);
    EXPECT_GT(net.lights, 0);
    EXPECT_GT(net.waypoints, 84 * 5);
    for (const std::string& problem : net.problems) ADD_FAILURE() << problem;
    Constant::restoreInitialValues();
}
