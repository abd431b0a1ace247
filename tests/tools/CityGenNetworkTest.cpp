#include "citygen/RoadNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
}

}  // namespace

TEST(CityGenNetwork, ThePlannedGridIsSound) {
    const network::Network net = network::planNetwork();
    EXPECT_EQ(net.paths.size(), 84u);
    EXPECT_EQ(net.junctions.size(), 49u);
    EXPECT_TRUE(network::checkNetwork(net).empty());
}

TEST(CityGenNetwork, TheCheckFindsAJunctionWithoutAWayOut) {
    network::Network net = network::planNetwork();
    // Street by street: x = -200 drives north, z = -200 drives east, so two of its four ends lead out.
    network::Junction& j = net.junctions[1 * 7 + 1];
    ASSERT_EQ(j.drivable(), 2);
    for (network::Exit& e : j.exits) e.drivable = false;
    EXPECT_TRUE(mentions(network::checkNetwork(net), "junction_1_1 has no exit"));
}

TEST(CityGenNetwork, TheCheckFindsAOneWayStreetNoRouteEnters) {
    network::Network net = network::planNetwork();
    // The segment of x = -200 between z = -200 and -100 is entered only from junction (1, 1).
    const network::Path& p = net.paths[1 * 6 + 1];
    ASSERT_FALSE(p.twoWay);
    ASSERT_EQ(p.startA, 1);
    ASSERT_EQ(p.startB, 1);
    for (network::Exit& e : net.junctions[1 * 7 + 1].exits)
        if (e.path == 1 * 6 + 1) e.drivable = false;
    EXPECT_TRUE(mentions(network::checkNetwork(net), "Path-" + std::to_string(p.k) + " cannot be reached"));
}

TEST(CityGenNetwork, TheCheckFindsWaypointsOutOfSpacing) {
    network::Network net = network::planNetwork();
    auto& w = net.paths[10].waypoints;
    w[3] = (w[2] + w[3]) * 0.5f;  // 5.7 m after the one before
    EXPECT_TRUE(mentions(network::checkNetwork(net), "Path-11 has waypoints"));
}
