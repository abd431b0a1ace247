#include "traffic/PedestrianScene.h"

#include "level/AutopilotTraffic.h"
#include "traffic/AICharacterControl.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

using namespace people_test;

namespace {

constexpr float kLane = 3.25f;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

TrafficCar walker(const Vec3& at, const Vec3& velocity) {
    TrafficCar w;
    w.person = true;
    w.centre = at;
    w.half = Vec2(0.45f);
    w.velocity = velocity;
    return w;
}

// The bike rides north in the right-hand lane at up to `cruise` m/s, speeding up at 3 m/s² and braking
// at 6 m/s² towards what traffic allows, while a walker crosses the road at z = 60 from one kerb
// (x = 8) to the other at 1.4 m/s, setting off when the bike is at `setOffAt`. Returns the bike's
// speed whenever its front is within the walker's reach (the fastest such), -1 when never.
float strikeSpeed(float setOffAt, float cruise) {
    PathFollower path;
    path.setPath({{kLane, 0, 0}, {kLane, 0, 200}});
    AutopilotTraffic traffic;
    float z = 0, v = cruise, worst = -1;
    bool walking = false;
    Vec3 person(8, 0, 60);
    for (float t = 0; t < 40 && z < 120; t += 0.02f) {
        if (z >= setOffAt) walking = true;
        const Vec3 velocity = walking && person.x > -8 ? Vec3(-1.4f, 0, 0) : Vec3(0);
        person += velocity * 0.02f;
        path.update({kLane, 0, z}, {0, 0, 1}, v, BikeGeometry{});
        const float want =
            std::min(cruise, traffic.look(path, v, {walker(person, velocity)}, kNoLimit).speed);
        v = want > v ? std::min(want, v + 3 * 0.02f) : std::max(want, v - 6 * 0.02f);
        z += v * 0.02f;
        // The bike's front against the walker's body (a 0.3 m capsule), the bike 0.5 m either side.
        const bool reach = std::abs(person.x - kLane) < 0.8f && person.z - z < traffic.bikeFront + 0.3f &&
                           person.z - z > -traffic.bikeBack;
        if (reach) worst = std::max(worst, v);
    }
    return worst;
}

}  // namespace

class AutopilotPedestrianWatch : public level_test::LevelPlayTest {};

TEST_F(AutopilotPedestrianWatch, SeesWalkingPedestriansOnly) {
    PeopleWorld world(flatSquare(40));
    json untagged = pedestrian("untagged", {kLane, 0, 25});
    untagged["tag"] = "Untagged";
    world.load({ground(60), pedestrian("walker", {kLane, 0, 20}), pedestrian("down", {kLane, 0, 30}),
                untagged, rider("bike", {-2.0f, 0, 30}, {5, 0, 0})});
    world.play.ctx->stepSeconds(1.0f);
    ASSERT_EQ(world.controller("down"), nullptr) << "the rider knocked it down";
    const std::vector<TrafficCar> seen = pedestriansAround(world.play.ctx->runtime(), {kLane, 0, 5}, 50);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "walker");
    EXPECT_TRUE(seen[0].person);
    CarWatch watch;
    const std::vector<TrafficCar> watched = watch.look(world.play.ctx->runtime(), {kLane, 0, 5}, 50);
    ASSERT_EQ(watched.size(), 1u) << "the watch keeps an eye on walkers with the cars";
    EXPECT_TRUE(watched[0].person);
}

TEST(AutopilotPedestrians, APedestrianCrossingTheRoadIsNeverStruckAtSpeed) {
    // Setting off while the bike is far, close, or so close that a car in its place would be ridden
    // past: the bike is at most at walking pace whenever it is up against the walker.
    for (const float cruise : {8.0f, 14.0f})
        for (const float setOffAt : {10.0f, 35.0f, 45.0f, 50.0f}) {
            SCOPED_TRACE(testing::Message()
                         << "cruise " << cruise << " m/s, setting off at z = " << setOffAt);
            EXPECT_LT(strikeSpeed(setOffAt, cruise), AICharacterControl::kHitSpeed);
        }
}

TEST(AutopilotPedestrians, AStandingPedestrianInTheLaneStopsTheBikeShortOfIt) {
    PathFollower path;
    path.setPath({{kLane, 0, 0}, {kLane, 0, 200}});
    path.update({kLane, 0, 20}, {0, 0, 1}, 10, BikeGeometry{});
    AutopilotTraffic traffic;
    const TrafficCall call = traffic.look(path, 10, {walker({kLane, 0, 40}, Vec3(0))}, kNoLimit);
    EXPECT_EQ(call.kind, TrafficCall::Kind::Car);
    EXPECT_LT(call.speed, 13.5f) << "a stop some 16 m on at 4.5 m/s² allows 12 m/s";
    const TrafficCall beside = traffic.look(path, 10, {walker({kLane + 3, 0, 40}, Vec3(0))}, kNoLimit);
    EXPECT_EQ(beside.kind, TrafficCall::Kind::Free) << "one on the kerb beside the lane";
}
