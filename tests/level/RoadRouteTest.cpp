#include "level/RoadRoute.h"

#include <gtest/gtest.h>

namespace {

// Four junctions on a 100 m square: A (0,0), B (100,0), C (100,100), D (0,100). A-B is a two-way
// road; B-C, C-D and D-A are one-way, driven B to C to D to A. Three waypoints on each road.
std::vector<NetworkPoint> square() {
    std::vector<NetworkPoint> n;
    auto road = [&](const std::string& name, Vec3 from, Vec3 to, const std::string& start,
                    const std::string& end) {
        for (int i = 1; i <= 3; ++i) {
            NetworkPoint w;
            w.id = name + std::to_string(i);
            w.position = from + (to - from) * (0.25f * static_cast<float>(i));
            w.previousNode = i == 1 ? start : name + std::to_string(i - 1);
            w.nextNode = i == 3 ? end : name + std::to_string(i + 1);
            n.push_back(w);
        }
    };
    road("ab", {0, 0, 0}, {100, 0, 0}, "A", "B");
    road("bc", {100, 0, 0}, {100, 0, 100}, "B", "C");
    road("cd", {100, 0, 100}, {0, 0, 100}, "C", "D");
    road("da", {0, 0, 100}, {0, 0, 0}, "D", "A");
    auto junction = [&](const std::string& id, Vec3 p, std::vector<std::string> exits, int ways) {
        NetworkPoint j;
        j.id = id;
        j.position = p;
        j.junction = true;
        j.exits = std::move(exits);
        j.ways = ways;
        n.push_back(j);
    };
    // Exits a car may take first, then the one-way ends that only lead in.
    junction("A", {0, 0, 0}, {"ab1", "da3"}, 1);
    junction("B", {100, 0, 0}, {"ab3", "bc1"}, 2);
    junction("C", {100, 0, 100}, {"cd1", "bc3"}, 1);
    junction("D", {0, 0, 100}, {"da1", "cd3"}, 1);
    return n;
}

std::vector<std::string> ids(const RoadGraph& g, const RoadRoute& r) {
    std::vector<std::string> out;
    for (int p : r.points) out.push_back(g.id(p));
    return out;
}

TEST(RoadRoute, OneWayRoadsAreRiddenOnlyForwardAndTwoWayRoadsBothWays) {
    std::vector<std::string> problems;
    const RoadGraph g = buildRoadGraph(square(), problems);
    EXPECT_TRUE(problems.empty());

    // From C back to B: not down the one-way road against its direction, but round the square.
    const auto around = findRoute(g, g.find("bc3"), g.find("bc1"));
    ASSERT_TRUE(around);
    EXPECT_EQ(ids(g, *around), (std::vector<std::string>{"bc3", "C", "cd1", "cd2", "cd3", "D", "da1", "da2",
                                                         "da3", "A", "ab1", "ab2", "ab3", "B", "bc1"}));
    EXPECT_NEAR(around->length, 350, 0.01f);

    // The two-way road is ridden backwards from B to A.
    const auto back = findRoute(g, g.find("B"), g.find("ab1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(ids(g, *back), (std::vector<std::string>{"B", "ab3", "ab2", "ab1"}));
    EXPECT_NEAR(back->length, 75, 0.01f);

    // A point in the way (a closed road) forces the way round, or leaves none.
    const int closed = g.find("ab2");
    const auto detour = findRoute(g, g.find("B"), g.find("A"), [&](int p) { return p == closed; });
    ASSERT_TRUE(detour);
    EXPECT_NEAR(detour->length, 300, 0.01f);
    const int cd2 = g.find("cd2");
    EXPECT_FALSE(findRoute(g, g.find("bc1"), g.find("ab3"), [&](int p) { return p == cd2 || p == closed; }));
}

TEST(RoadRoute, AnExitACarMayNotTakeLeadsNowhereAndBrokenLinksAreNamed) {
    std::vector<NetworkPoint> n = square();
    for (NetworkPoint& p : n) {
        if (p.id == "B") p.ways = 1;  // bc1 is now an end that only leads in
        if (p.id == "cd2") p.nextNode = "nowhere";
        if (p.id == "D") p.exits[0] = "";
        if (p.id == "da2") p.previousNode.clear();
    }
    std::vector<std::string> problems;
    const RoadGraph g = buildRoadGraph(n, problems);
    EXPECT_EQ(problems, (std::vector<std::string>{"'cd2': nextNode 'nowhere' is not in the network",
                                                  "'da2': previousNode is missing"}));
    EXPECT_FALSE(findRoute(g, g.find("ab1"), g.find("bc2")));
    EXPECT_EQ(g.nearest({99, 0, 48}), g.find("bc2"));
    EXPECT_EQ(g.nearest({99, 0, 48}, [&](int p) { return g.id(p) != "bc2"; }), g.find("bc1"));
}

}  // namespace
