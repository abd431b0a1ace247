#include "level/AutopilotTraffic.h"
#include "level/AutopilotTrafficLane.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using json = nlohmann::json;

namespace {

constexpr float kLane = 3.25f;
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

// A grid of streets every 50 m over 0..200, waypoints every 10 m, a junction point where two cross;
// every street two-way (linked both ways) or every one one-way (north and east only).
RoadGraph grid(bool twoWay) {
    RoadGraph g;
    auto id = [](int x, int z) { return std::to_string(x) + "," + std::to_string(z); };
    for (int x = 0; x <= 200; x += 10)
        for (int z = 0; z <= 200; z += 10)
            if (x % 50 == 0 || z % 50 == 0) {
                const int p = g.addPoint(id(x, z), Vec3(x, 0, z));
                g.setJunction(p, x % 50 == 0 && z % 50 == 0);
                g.setTwoWay(p, twoWay && !g.junction(p));
            }
    for (int x = 0; x <= 200; x += 10)
        for (int z = 0; z <= 200; z += 10) {
            const int a = g.find(id(x, z));
            if (a < 0) continue;
            for (auto [dx, dz] : {std::pair{10, 0}, std::pair{0, 10}}) {
                const int b = g.find(id(x + dx, z + dz));
                if (b < 0 || !(dx ? z % 50 == 0 : x % 50 == 0)) continue;
                g.link(a, b);
                if (twoWay) g.link(b, a);
            }
        }
    return g;
}

GoalVolume spot(Vec3 at) {
    GoalVolume v;
    v.origin = v.centre = at;
    v.half = {1.5f, 1, 2.6f};
    return v;
}

// Signed distance of `p` from the polyline `line` (positive on the right of its direction).
float sideOf(const std::vector<Vec2>& line, const Vec2& p) {
    float best = std::numeric_limits<float>::max(), signedBest = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i], ab = line[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        if (len2 < 1e-6f) continue;
        const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
        const float d = glm::length(p - (a + ab * t));
        if (d < best - 1e-4f) {
            best = d;
            // The world's right of a heading (x, z) is (z, -x).
            signedBest = glm::dot(p - a, Vec2(ab.y, -ab.x)) >= 0 ? d : -d;
        }
    }
    return signedBest;
}

TEST(AutopilotTrafficLane, TwoWayRoadsAreRiddenInTheRightHandLaneAndTheRideStillEndsInTheGoal) {
    // From the south-west corner to a spot beside the street at x = 150: north, east, north again,
    // with turns both ways; on a one-way grid the same ride stays on the waypoint line.
    const GoalVolume goal = spot({153, 0, 120});
    for (const bool twoWay : {true, false}) {
        SCOPED_TRACE(twoWay ? "two-way" : "one-way");
        const RoadGraph g = grid(twoWay);
        std::string why;
        std::optional<RidePlan> plan = planRide(g, {}, {0, 0, 2}, {0, 0, 1}, goal, why);
        ASSERT_TRUE(plan) << why;
        const RidePlan raw = *plan;
        keepRight(*plan, g, kLane);

        std::vector<Vec2> centre;
        for (std::size_t i = 0; i < raw.points.size(); ++i)
            if (raw.roads[i] >= 0) centre.push_back(flat(raw.points[i]));
        ASSERT_GE(centre.size(), 10u);
        const float want = twoWay ? kLane : 0.0f;
        // Every metre between the shifted road points keeps the lane: right of the line, never on it.
        int checked = 0;
        for (std::size_t i = 0; i + 1 < plan->points.size(); ++i) {
            if (plan->roads[i] < 0 || plan->roads[i + 1] < 0) continue;
            const Vec2 a = flat(plan->points[i]), b = flat(plan->points[i + 1]);
            for (float t = 0; t <= 1; t += 0.1f, ++checked) {
                const float side = sideOf(centre, a + (b - a) * t);
                EXPECT_GE(side, want - 0.05f)
                    << "at (" << (a + (b - a) * t).x << ", " << (a + (b - a) * t).y << ")";
                EXPECT_LE(side, want * 1.5f + 0.05f);
            }
        }
        EXPECT_GT(checked, 100);
        // The bike's own place and the goal's run-in stay as planned.
        EXPECT_EQ(plan->points.front(), raw.points.front());
        ASSERT_EQ(plan->points.size(), raw.points.size());
        for (std::size_t i = plan->points.size() - 3; i < plan->points.size(); ++i)
            EXPECT_EQ(plan->points[i], raw.points[i]);
        EXPECT_NEAR(glm::length(plan->points.back() - goal.centre), 0, 0.01f);
    }
}

TEST(AutopilotTrafficLane, EveryJunctionOnTheRideIsEnteredFromTheWaypointBeforeIt) {
    const RoadGraph g = grid(true);
    std::string why;
    const std::optional<RidePlan> plan = planRide(g, {}, {0, 0, 2}, {0, 0, 1}, spot({153, 0, 120}), why);
    ASSERT_TRUE(plan) << why;
    int junctions = 0;
    for (const int p : plan->roads) junctions += p >= 0 && g.junction(p);
    const std::vector<JunctionEntry> entries = junctionEntries(*plan, g);
    EXPECT_EQ(static_cast<int>(entries.size()), junctions);
    const std::vector<float> along = distancesAlong(*plan);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const JunctionEntry& e = entries[k];
        EXPECT_FALSE(g.junction(e.waypoint));
        EXPECT_TRUE(g.junction(e.junction));
        EXPECT_EQ(plan->roads[e.point], e.waypoint);
        EXPECT_NEAR(glm::length(g.position(e.waypoint) - g.position(e.junction)), 10, 0.01f);
        if (k > 0) {
            EXPECT_GT(along[e.point], along[entries[k - 1].point]) << "in riding order";
        }
    }
}

// The bike rides north in the right-hand lane of a two-way road along x = 0.
PathFollower northLane(float bikeAt, float speed) {
    PathFollower f;
    f.setPath({{kLane, 0, 0}, {kLane, 0, 200}});
    f.update({kLane, 0, bikeAt}, {0, 0, 1}, speed, BikeGeometry{});
    return f;
}

json carBox(const std::string& name, Vec3 at, float yaw, const std::string& tag, const std::string& layer,
            bool driver) {
    json components =
        json::array({{{"type", "BoxCollider"}, {"center", {0, 0.9, 0}}, {"size", {1.9, 1.4, 4.4}}}});
    if (driver) components.push_back({{"type", "AIVehicle"}});
    return {{"id", name},
            {"name", name},
            {"tag", tag},
            {"layer", layer},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {0, yaw, 0}},
            {"components", components}};
}

void loadCars(SceneTestContext& ctx, const json& objects) {
    ctx.loadJson(json{{"layers", json::array({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
                                              "", "", "Player", "Wall", "Ground", "Node", "Vehicle"})},
                      {"objects", objects}});
    ctx.step();
}

std::vector<TrafficCar> seen(const json& object, const Vec3& bike) {
    SceneTestContext ctx;
    loadCars(ctx, json::array({object}));
    return carsAround(ctx.runtime(), bike, 50);
}

TEST(AutopilotTraffic, SlowsForACarInItsLaneAheadAndIgnoresOthers) {
    // Standing cars (boxes with a driver, as the traffic's cars are built) seen from a bike at z = 5
    // riding at 10 m/s.
    struct Case {
        const char* what;
        Vec3 at;
        float yaw;
        const char* tag;
        const char* layer;
        bool driver;
        bool slows;
    };
    const Case cases[] = {
        {"in the lane ahead", {kLane, 0, 30}, 0, "Vehicle", "Vehicle", true, true},
        {"in the lane ahead, half over the line", {1.2f, 0, 30}, 10, "Vehicle", "Vehicle", true, true},
        {"across the lane ahead", {kLane, 0, 30}, 90, "Vehicle", "Vehicle", true, true},
        {"in the other lane", {-kLane, 0, 30}, 180, "Vehicle", "Vehicle", true, false},
        {"behind", {kLane, 0, -4}, 0, "Vehicle", "Vehicle", true, false},
        {"turning in after it, its nose beside the bike",
         {5.5f, 0, 3},
         -45,
         "Vehicle",
         "Vehicle",
         true,
         false},
        {"beyond the distance watched", {kLane, 0, 60}, 0, "Vehicle", "Vehicle", true, false},
        {"a box without a driver", {kLane, 0, 30}, 0, "Vehicle", "Vehicle", false, false},
        {"a box not tagged as a car", {kLane, 0, 30}, 0, "Untagged", "Vehicle", true, false},
        {"a box off the cars' layer", {kLane, 0, 30}, 0, "Vehicle", "Wall", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TrafficCar> cars =
            seen(carBox("Car", c.at, c.yaw, c.tag, c.layer, c.driver), {kLane, 0, 5});
        AutopilotTraffic traffic;
        const PathFollower path = northLane(5, 10);
        const TrafficCall call = traffic.look(path, 10, cars, kNoLimit);
        EXPECT_EQ(call.kind == TrafficCall::Kind::Car, c.slows);
        if (c.slows) {
            EXPECT_LT(call.speed, 15) << "a stop some 19 m on at 4.5 m/s² allows 13 m/s";
        }
        if (!c.slows) {
            EXPECT_EQ(call.speed, kNoLimit);
        }
    }
}

TEST(AutopilotTraffic, TheWatchFollowsTheCarsItFoundBetweenQueriesAndDropsOnesThatAreGone) {
    SceneTestContext ctx;
    loadCars(ctx, json::array({carBox("Near", {kLane, 0, 30}, 0, "Vehicle", "Vehicle", true),
                               carBox("Far", {kLane, 0, 90}, 0, "Vehicle", "Vehicle", true)}));
    CarWatch watch;
    const Vec3 bike(kLane, 0, 5);
    ASSERT_EQ(watch.look(ctx.runtime(), bike, 50).size(), 1u) << "the one within 50 m";
    ctx.object("Near")->transform().setPosition({kLane, 0, 20});
    ctx.object("Far")->transform().setPosition({kLane, 0, 40});
    std::vector<TrafficCar> cars = watch.look(ctx.runtime(), bike, 50);
    ASSERT_EQ(cars.size(), 1u) << "no query between: the car that came near is not seen yet";
    EXPECT_NEAR(cars[0].centre.z, 20, 0.01f) << "but the one it knows is seen where it is now";
    ctx.scene().destroy(ctx.object("Near"));
    ctx.step();
    EXPECT_TRUE(watch.look(ctx.runtime(), bike, 50).empty()) << "gone";
    for (int i = 3; i < CarWatch::kQueryEvery; ++i) watch.look(ctx.runtime(), bike, 50);
    cars = watch.look(ctx.runtime(), bike, 50);
    ASSERT_EQ(cars.size(), 1u) << "the next query finds the car that came near";
    EXPECT_EQ(cars[0].name, "Far");
}

TEST(AutopilotTraffic, TheLimitFallsAsTheBikeClosesOnAStandingCarAndStopsItShortOfIt) {
    const std::vector<TrafficCar> cars =
        seen(carBox("Car", {kLane, 0, 30}, 0, "Vehicle", "Vehicle", true), {kLane, 0, 10});
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_NEAR(cars[0].half.y, 2.2f, 0.01f) << "the footprint is the body's box";
    AutopilotTraffic traffic;
    float last = kNoLimit, stopAt = -1;
    for (float z = 0; z < 27.8f; z += 0.5f) {
        const TrafficCall call = traffic.look(northLane(z, 3), 3, cars, kNoLimit);
        ASSERT_EQ(call.kind, TrafficCall::Kind::Car) << z;
        EXPECT_LE(call.speed, last) << z;
        last = call.speed;
        if (call.speed == 0 && stopAt < 0) stopAt = z;
    }
    // The car's tail is at 27.8; the bike's front (1.1 m ahead of it) stops a few metres short.
    EXPECT_GT(stopAt, 20);
    EXPECT_LT(stopAt + traffic.bikeFront, 27.8f - traffic.standoff + 0.5f);
}

TrafficCar movingCar(Vec3 at, float yaw, Vec3 velocity) {
    TrafficCar c;
    c.centre = at;
    c.rotation = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    c.velocity = velocity;
    return c;
}

TEST(AutopilotTraffic, KeepsBehindAMovingCarAndGivesWayToOneAboutToCrossItsWay) {
    struct Case {
        const char* what;
        float bikeAt, speed;
        TrafficCar car;
        TrafficCall::Kind kind;
    };
    const Case cases[] = {
        // Ahead in the lane at 8 m/s: the bike may close in, but not much faster than the car rides.
        {"following", 5, 12, movingCar({kLane, 0, 25}, 0, {0, 0, 8}), TrafficCall::Kind::Car},
        // From the right towards the bike's way at z = 40, there in about 1.7 s, as the bike (at 25,
        // 10 m/s) would be.
        {"crossing into its way", 25, 10, movingCar({20, 0, 40}, -90, {-10, 0, 0}),
         TrafficCall::Kind::Crossing},
        {"crossing, seen from a standstill", 36, 0, movingCar({20, 0, 40}, -90, {-10, 0, 0}),
         TrafficCall::Kind::Crossing},
        {"leaving the bike's way", 25, 10, movingCar({9, 0, 40}, 90, {10, 0, 0}), TrafficCall::Kind::Free},
        {"crossing far ahead, gone before the bike comes", 5, 10, movingCar({20, 0, 90}, -90, {-10, 0, 0}),
         TrafficCall::Kind::Free},
        {"crossing where the bike is too fast to stop: it rides on through", 31, 10,
         movingCar({14, 0, 40}, -90, {-10, 0, 0}), TrafficCall::Kind::Free},
        {"oncoming in the other lane", 5, 10, movingCar({-kLane, 0, 40}, 180, {0, 0, -10}),
         TrafficCall::Kind::Free},
        {"coming up behind", 20, 8, movingCar({kLane, 0, 10}, 0, {0, 0, 12}), TrafficCall::Kind::Free},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutopilotTraffic traffic;
        const TrafficCall call = traffic.look(northLane(c.bikeAt, c.speed), c.speed, {c.car}, kNoLimit);
        EXPECT_EQ(call.kind, c.kind);
        if (c.kind == TrafficCall::Kind::Free) {
            EXPECT_EQ(call.speed, kNoLimit);
        }
        if (c.kind == TrafficCall::Kind::Crossing) {
            EXPECT_LT(call.speed, std::max(c.speed, 1.0f));
        }
    }
    AutopilotTraffic traffic;
    const TrafficCall follow = traffic.look(northLane(5, 12), 12, {cases[0].car}, kNoLimit);
    EXPECT_GT(follow.speed, 8) << "a gap of 10 m or so lets the bike catch up";
    const TrafficCall close = traffic.look(northLane(15, 8), 8, {cases[0].car}, kNoLimit);
    EXPECT_LE(close.speed, 8.1f) << "close behind, it rides no faster than the car";
}

// A bike on the path that speeds up at 3 m/s² and brakes at 6 m/s² towards the limit the traffic rules
// give, stepped at 50 steps a second; the light is looked up through `light`.
struct LitRide {
    PathFollower path;
    AutopilotTraffic traffic;
    float z = 0, v = 10;
    float lowest = 1e9f;

    LitRide() { path.setPath({{kLane, 0, 0}, {kLane, 0, 300}}); }
    void ride(float seconds, float spare = kNoLimit, float cruise = 10) {
        for (float t = 0; t < seconds; t += 0.02f) {
            path.update({kLane, 0, z}, {0, 0, 1}, v, BikeGeometry{});
            const float want = std::min(cruise, traffic.look(path, v, {}, spare).speed);
            v = want > v ? std::min(want, v + 3 * 0.02f) : std::max(want, v - 6 * 0.02f);
            z += v * 0.02f;
            lowest = std::min(lowest, v);
        }
    }
};

TEST(AutopilotTraffic, StopsAtAnEntryWhoseLightIsNotGoAndGoesOnGreen) {
    for (const TrafficMode red : {TrafficMode::Stop, TrafficMode::Wait}) {
        TrafficMode light = red;
        LitRide r;
        r.traffic.setRide({{60, "Way-1", [&] { return light; }}}, {});
        LogCapture log;
        r.ride(20);
        EXPECT_EQ(r.v, 0);
        EXPECT_LE(r.z + r.traffic.bikeFront, 60.05f) << "its front stops at the entry";
        EXPECT_GT(r.z + r.traffic.bikeFront, 58.5f) << "and not far before it";
        EXPECT_EQ(r.traffic.lightsWaited(), 1);
        // A new plan while it stands there (the same entry, seen afresh) keeps it standing.
        const float stoodAt = r.z;
        r.traffic.setRide({{60, "Way-1", [&] { return light; }}}, {});
        r.ride(5);
        EXPECT_EQ(r.z, stoodAt);
        light = TrafficMode::Go;
        r.ride(10);
        EXPECT_GT(r.z, 100) << "on green it rides on";
        EXPECT_EQ(r.traffic.lightsRidden(), 0);
        EXPECT_TRUE(log.contains("autopilot: the light before Way-1 is green; riding on"));
    }
}

TEST(AutopilotTraffic, RidesOnThroughALightItCannotWaitForOrStopAt) {
    // Turned yellow 3 m before the entry at 10 m/s: no stop is that short.
    {
        TrafficMode light = TrafficMode::Go;
        LitRide r;
        r.traffic.setRide({{60, "Way-2", [&] { return light; }}}, {});
        r.ride(5.5f);
        ASSERT_NEAR(r.z + r.traffic.bikeFront, 56, 1.5f);
        light = TrafficMode::Wait;
        LogCapture log;
        r.ride(3);
        EXPECT_GT(r.z, 80);
        EXPECT_GE(r.lowest, 9.9f) << "no braking for it";
        EXPECT_EQ(r.traffic.lightsRidden(), 1);
        EXPECT_TRUE(
            log.contains("autopilot: rode through the light before Way-2: it changed too close to stop"));
    }
    // Red all along, but the clock or the battery leaves no time to wait: it says so and rides on.
    {
        LitRide r;
        r.traffic.setRide({{60, "Way-3", [] { return TrafficMode::Stop; }}}, {});
        LogCapture log;
        r.ride(10, r.traffic.lightReserve - 1);
        EXPECT_GT(r.z, 80);
        EXPECT_EQ(r.traffic.lightsRidden(), 1);
        EXPECT_TRUE(
            log.contains("autopilot: rode through the light before Way-3: no time to wait (7 s to spare)"));
    }
    // Waiting, until the time to spare runs down to the reserve.
    {
        LitRide r;
        r.traffic.setRide({{60, "Way-4", [] { return TrafficMode::Stop; }}}, {});
        r.ride(15, 30);
        EXPECT_EQ(r.v, 0);
        r.ride(10, r.traffic.lightReserve);
        EXPECT_GT(r.z, 80);
        EXPECT_EQ(r.traffic.lightsWaited(), 1);
        EXPECT_EQ(r.traffic.lightsRidden(), 1);
    }
}

TEST(AutopilotTraffic, PassesACarStandingInItsLaneWhereTheWayBesideItIsClear) {
    // The bike at z = 5 riding at 8 m/s; the car 20 m ahead. On a two-way road the bike passes on the
    // waypoint line (kLane to its left), on a one-way road (riding on the line) on the roomier side.
    const TrafficCar standing = movingCar({kLane, 0, 25}, 0, {0, 0, 0});
    TrafficCar atLight = standing;
    atLight.lightStop = true;
    TrafficCar onTheLine = movingCar({0, 0, 38}, 0, {0, 0, 0});
    onTheLine.object = reinterpret_cast<const GameObject*>(&onTheLine);
    struct Case {
        const char* what;
        std::vector<TrafficCar> cars;
        RoadStretch road;
        float path;  // x of the ride; the road's line is x = 0
        bool passes;
        float shift;
    };
    const Case cases[] = {
        {"standing", {standing}, {0, 200, true}, kLane, true, -kLane},
        {"crawling", {movingCar({kLane, 0, 25}, 0, {0, 0, 3})}, {0, 200, true}, kLane, true, -kLane},
        {"riding along at 9 m/s: followed",
         {movingCar({kLane, 0, 25}, 0, {0, 0, 9})},
         {0, 200, true},
         kLane,
         false,
         0},
        {"first at a red light", {atLight}, {0, 200, true}, kLane, false, 0},
        {"another car on the line beside it", {standing, onTheLine}, {0, 200, true}, kLane, false, 0},
        {"the road ends at a junction just past it", {standing}, {0, 32, true}, kLane, false, 0},
        {"one-way, the car right of the line",
         {movingCar({1.5f, 0, 25}, 0, {0, 0, 0})},
         {0, 200, false},
         0,
         true,
         1.5f - 2.6f},
        {"one-way, the car left of the line",
         {movingCar({-2, 0, 25}, 0, {0, 0, 0})},
         {0, 200, false},
         0,
         true,
         -2 + 2.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrafficCar> cars = c.cars;
        for (TrafficCar& car : cars)
            if (!car.object) car.object = reinterpret_cast<const GameObject*>(&c);
        AutopilotTraffic traffic;
        traffic.setRide({}, {c.road});
        PathFollower f;
        f.setPath({{c.path, 0, 0}, {c.path, 0, 200}});
        f.update({c.path, 0, 5}, {0, 0, 1}, 8, BikeGeometry{});
        traffic.look(f, 8, cars, kNoLimit);
        EXPECT_EQ(traffic.carsPassed(), c.passes ? 1 : 0);
        EXPECT_NEAR(traffic.sideShift(), c.shift, 0.01f);
    }
}

TEST(AutopilotTraffic, APassGoesRoundTheCarAndBackIntoTheLane) {
    TrafficCar car = movingCar({kLane, 0, 40}, 0, {0, 0, 0});
    car.object = reinterpret_cast<const GameObject*>(&car);
    AutopilotTraffic traffic;
    traffic.setRide({}, {{0, 200, true}});
    PathFollower f;
    f.setPath({{kLane, 0, 0}, {kLane, 0, 200}});
    // The bike keeps to where the follower aims, sideways; along the path it speeds up or brakes.
    float z = 5, v = 8, closest = 1e9f;
    for (float t = 0; t < 12; t += 0.02f) {
        const Vec3 at(kLane + f.sideShift(), 0, z);
        f.update(at, {0, 0, 1}, v, BikeGeometry{});
        const float want = std::min(10.0f, traffic.look(f, v, {car}, kNoLimit).speed);
        f.setSideShift(traffic.sideShift());
        v = want > v ? std::min(want, v + 3 * 0.02f) : std::max(want, v - 6 * 0.02f);
        z += v * 0.02f;
        for (float margin = 0; margin < 3; margin += 0.1f)
            if (car.covers({at.x, at.z}, margin)) closest = std::min(closest, margin);
    }
    EXPECT_EQ(traffic.carsPassed(), 1);
    EXPECT_GT(z, 80) << "past the car";
    EXPECT_GE(closest, 1.0f) << "a metre or more from its body all along";
    EXPECT_EQ(traffic.sideShift(), 0) << "back in its lane";
    EXPECT_NEAR(f.sideShift(), 0, 0.01f);
}

TEST(AutopilotTraffic, CountsEachCarThatComesOverTheBikesPlaceOnce) {
    TrafficCar car = movingCar({kLane + 0.5f, 0, 6}, 0, {0, 0, 0});
    car.object = reinterpret_cast<const GameObject*>(&car);
    car.name = "Van";
    TrafficCar clear = movingCar({-kLane, 0, 6}, 180, {0, 0, 0});
    clear.object = reinterpret_cast<const GameObject*>(&clear);
    AutopilotTraffic traffic;
    LogCapture log;
    for (int i = 0; i < 3; ++i) traffic.look(northLane(5, 0), 0, {car, clear}, kNoLimit);
    EXPECT_EQ(traffic.carsTouched(), 1) << "one contact, however long";
    EXPECT_TRUE(log.contains("autopilot: touched \"Van\" at (4, 6)"));
    car.centre.z = 20;
    traffic.look(northLane(5, 0), 0, {car, clear}, kNoLimit);
    car.centre.z = 6;
    traffic.look(northLane(5, 0), 0, {car, clear}, kNoLimit);
    EXPECT_EQ(traffic.carsTouched(), 2) << "apart, then over it again";
}

TEST(AutopilotTraffic, TheTimeToSpareIsWhatTheClockOrTheBatteryLeavesAfterTheRiding) {
    struct Case {
        RideBudget budget;
        float spare;
    };
    const float none = RideBudget::kNone;
    const Case cases[] = {
        {{none, none, none, 30}, none},  // neither runs down
        {{90, none, none, 30}, 60},      // the clock
        {{90, 20, 12, 30}, 8},           // the battery until the charger, which is nearer than the end
        {{90, 100, none, 30}, 60},       // a full battery: the clock decides
        {{none, 40, none, 30}, 10},      // no countdown, and no charger ahead: the battery to the end
    };
    for (const Case& c : cases) EXPECT_EQ(c.budget.spare(), c.spare);
}

}  // namespace
