#include "level/AutopilotDriver.h"
#include "level/AutopilotPlan.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

GoalVolume box(GoalVolume::Kind kind, Vec3 at, float yawDegrees, Vec3 half) {
    GoalVolume v;
    v.kind = kind;
    v.origin = v.centre = at;
    v.rotation = glm::angleAxis(glm::radians(yawDegrees), Vec3(0, 1, 0));
    v.half = half;
    return v;
}

// A grid of two-way streets every 50 m, 0..200 on x and z, points every 10 m.
RoadGraph grid() {
    RoadGraph g;
    auto id = [](int x, int z) { return std::to_string(x) + "," + std::to_string(z); };
    for (int x = 0; x <= 200; x += 10)
        for (int z = 0; z <= 200; z += 10)
            if (x % 50 == 0 || z % 50 == 0) g.addPoint(id(x, z), Vec3(x, 0, z));
    for (int x = 0; x <= 200; x += 10)
        for (int z = 0; z <= 200; z += 10) {
            const int a = g.find(id(x, z));
            if (a < 0) continue;
            for (auto [dx, dz] : {std::pair{10, 0}, std::pair{0, 10}}) {
                const int b = g.find(id(x + dx, z + dz));
                if (b >= 0 && (dx ? z % 50 == 0 : x % 50 == 0)) g.link(a, b), g.link(b, a);
            }
        }
    return g;
}

bool passesNear(const std::vector<Vec3>& path, Vec3 p, float within) {
    for (const Vec3& q : path)
        if (glm::length(Vec2(q.x - p.x, q.z - p.z)) < within) return true;
    return false;
}

TEST(AutopilotPlan, ARideFollowsTheRoadsIntoTheGoalAndKeepsOutOfNoTouchVolumes) {
    const RoadGraph g = grid();
    const GoalVolume spot = box(GoalVolume::Kind::Spot, {153, 0, 100}, 0, {1.5f, 1, 2.6f});
    std::string why;
    // From (0, 0) heading +z: the shortest ways pass the junction at (50, 50) or (100, 0)...
    const auto open = planRide(g, {}, {0, 0, 2}, {0, 0, 1}, spot, why);
    ASSERT_TRUE(open) << why;
    EXPECT_NEAR(glm::length(open->points.back() - spot.centre), 0, 0.01f) << "it ends on the spot";
    for (const Vec3& p : open->points) EXPECT_LE(p.x, 160) << "no detour past the spot";
    // ... and with the junction at (150, 50) closed off, the way goes round it.
    const GoalVolume zone = box(GoalVolume::Kind::Zone, {150, 0, 50}, 0, {4, 1, 4});
    const auto around = planRide(g, {zone}, {0, 0, 2}, {0, 0, 1}, spot, why);
    ASSERT_TRUE(around) << why;
    EXPECT_FALSE(passesNear(around->points, zone.centre, 6)) << "waypoints near the zone are left out";

    // A spot entered along its long side: the last two points before the stop lie on its axis.
    const auto& p = open->points;
    ASSERT_GE(p.size(), 3u);
    EXPECT_NEAR(p[p.size() - 2].x, 153, 0.01f);
    EXPECT_NEAR(p[p.size() - 3].x, 153, 0.01f);
}

TEST(AutopilotPlan, AGarageIsEnteredThroughItsOpenSideWhereverTheBikeComesFrom) {
    // Turned by 180 degrees, the garage's open side (its own -x) faces world +x.
    const GoalVolume garage = box(GoalVolume::Kind::Garage, {100, 0, 100}, 180, {3.75f, 1.3f, 3.2f});
    for (const Vec3 from : {Vec3(160, 0, 100), Vec3(40, 0, 100)}) {
        const GoalApproach a = approachOf(garage, from);
        ASSERT_FALSE(a.entry.empty());
        EXPECT_GT(a.entry.back().x, a.stop.x + 2) << "the run-in comes from +x";
        EXPECT_TRUE(garage.contains(a.stop, -0.5f));
    }
}

TEST(AutopilotDriver, SteersTowardsThePathSlowsForCornersAndStopsAtTheEnd) {
    PathFollower f;
    // North 60 m, then a right-angle turn east (right, seen riding north) for 40 m.
    f.setPath({{0, 0, 0}, {0, 0, 60}, {40, 0, 60}});
    const BikeGeometry bike;
    RideCommand c = f.update({-2, 0, 5}, {0, 0, 1}, 8, bike);
    EXPECT_GT(c.steer, 0) << "the path lies to the right: steer right";
    c = f.update({2, 0, 6}, {0, 0, 1}, 8, bike);
    EXPECT_LT(c.steer, 0);

    c = f.update({0, 0, 10}, {0, 0, 1}, 5, bike);
    EXPECT_TRUE(c.throttle) << "slow on a straight: open up";
    const float straight = f.plannedSpeed();
    f.update({0, 0, 59.5f}, {0, 0, 1}, 5, bike);
    EXPECT_LT(f.plannedSpeed(), straight) << "slower at the corner";
    EXPECT_LE(f.plannedSpeed(), f.cornerSpeed + 0.5f);
    c = f.update({0, 0, 59.5f}, {0, 0, 1}, f.cruiseSpeed, bike);
    EXPECT_TRUE(c.brake) << "too fast into the corner: brake";

    c = f.update({39.8f, 0, 60}, {1, 0, 0}, 2, bike);
    EXPECT_LT(f.remaining(), 0.6f);
    EXPECT_TRUE(c.brake && !c.throttle) << "at the end: stop";
}

}  // namespace
