/*
 * Checks how a driver follows waypoints: stopping at lights, queueing, choosing a junction exit,
 * drawing a sideways offset, aiming and steering. A test edits a JSON road scene, loads it into a
 * SceneTestContext, runs physics steps and reads the driver's fields. Edits to the document come
 * before loadJson; later changes are made on the loaded driver itself. The cars have no body to
 * move them, so a result depends on the placed position, the given fields and the number of steps.
 * Every table row loads a fresh context, so no driver state passes from row to row.
 */
#include "traffic/AIVehicle.h"
#include "traffic/AIVehicleScene.h"
#include "traffic/Node.h"
#include "traffic/TrafficRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;
using namespace ai_vehicle_test;

namespace {

// A car on P between waypoints 2 and 3, having entered P at its start.
json carOnP(const std::string& id, const Vec3& at, float yaw) {
    // The route fields do not depend on `at`: a car placed near P_3 takes it as reached in its
    // first step, while one at z = 15 is not yet at that light.
    return car(
        id, at, yaw,
        {{"currentNode", "#P_2"}, {"nextNode", "#P_3"}, {"wayMove", "Right"}, {"myStatue", "PreviousPoint"}});
}

}  // namespace

// A waypoint whose light is not green stops the car every step when it is the far end of the car's
// path; leaving the junction through that same waypoint, the car drives on.
TEST(AIVehicleRoute, StopsForTheLightOnlyAtTheEndOfItsOwnPath) {
    struct Case {
        const char* what;
        const char* light;
        // True for a car that comes from J and heads down P, so P_3 is the first waypoint of the
        // path it meets, not the last.
        bool leaving;
        bool stops;
    };
    const Case cases[] = {
        {"red at the end of its path", "Stop", false, true},
        {"yellow at the end of its path", "Wait", false, true},
        {"green at the end of its path", "Go", false, false},
        {"red, but leaving the junction through it", "Stop", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json document = roads();
        nodeFields(document, "P_3")["trafficMode"] = c.light;
        // Both placements let the first step count P_3 (z = 30) as reached, from z = 34 facing -z
        // or from z = 25 facing +z. Placed farther off, the car would fail the currentNode check
        // at step 0.
        if (c.leaving)
            document["objects"].push_back(car("Car", {0, 0, 34}, 180,
                                              {{"currentNode", "#J"},
                                               {"nextNode", "#P_3"},
                                               {"waysActive", true},
                                               {"wayMove", "Left"},
                                               {"myStatue", "NextPoint"}}));
        else
            document["objects"].push_back(carOnP("Car", {0, 0, 25}, 0));
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        const AIVehicle& d = driverOf(ctx, "Car");
        // 25 steps are half a second; checking each one catches a stop that is set once and
        // dropped later.
        for (int i = 0; i < 25; ++i) {
            ctx.step();
            ASSERT_EQ(d.currentNode.get(), waypoint(ctx, "P", 3));
            ASSERT_EQ(d.trafficStop, c.stops) << "step " << i;
            ASSERT_EQ(d.AIBrake, c.stops) << "step " << i;
            // The light rule runs after the throttle: the cruise value stays, the brake stops the car.
            ASSERT_FLOAT_EQ(d.AIAccel, 10.0f / 50);
        }
        // A leaving car goes on down to P_2; an arriving one already points at J, even while the
        // light holds it.
        EXPECT_EQ(d.nextNode.get(), c.leaving ? waypoint(ctx, "P", 2) : ctx.object("J"));
    }
}

// A car right behind a light-stopped car brakes with it when both face the same way; one crossing in
// front, facing the other way, or not stopped for a light is no reason to brake.
TEST(AIVehicleRoute, QueuesBehindALightStoppedCarFacingTheSameWay) {
    struct Case {
        const char* what;
        float leaderYaw;
        const char* light;
        bool brakes;
    };
    const Case cases[] = {
        {"stopped at red, same way", 0, "Stop", true},
        {"stopped at red, 45 degrees off", 45, "Stop", true},
        {"stopped at red, crossing at right angles", 90, "Stop", false},
        {"stopped at red, facing us", 180, "Stop", false},
        {"same way, green: not stopped for a light", 0, "Go", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json document = roads();
        nodeFields(document, "P_3")["trafficMode"] = c.light;
        // With yaw 0 the leader's tail is at 25 - 2.2 = 22.8 and the follower's ray origin at 15 +
        // 2.3 = 17.3. The gap of 5.5 m lies within the centre ray's 10 m but beyond the 5 m at
        // which that ray blocks.
        document["objects"].push_back(carOnP("Lead", {0, 0, 25}, c.leaderYaw));
        document["objects"].push_back(carOnP("Car", {0, 0, 15}, 0));
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        ctx.step(3);
        const AIVehicle& lead = driverOf(ctx, "Lead");
        const AIVehicle& d = driverOf(ctx, "Car");
        // The light stop ignores the heading, so the leader is stopped at 90 and 180 degrees too;
        // in those rows only its facing keeps the follower from braking.
        ASSERT_EQ(lead.trafficStop, std::string(c.light) != "Go");
        EXPECT_FALSE(d.trafficStop) << "the follower is not at the light itself";
        EXPECT_FALSE(d.RearGear) << "the leader is not close enough to block";
        EXPECT_EQ(d.AIBrake, c.brakes);
        // Queueing also cuts the throttle to 0, whereas a light stop leaves it at the cruise value
        // 10 / 50 = 0.2.
        EXPECT_FLOAT_EQ(d.AIAccel, c.brakes ? 0 : 10.0f / 50);
    }
}

// Coming out of exit 1 of a junction with two exits, the car always takes exit 2.
TEST(AIVehicleRoute, NeverTurnsBackIntoThePathItCameFrom) {
    // If the exit were a fair draw between the two, all 20 seeds would give exit 2 about once in a
    // million runs.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        seedTrafficRandom(seed);
        json document = roads();
        document["objects"].push_back(carAtJunction());
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        ctx.step();
        const AIVehicle& d = driverOf(ctx, "Car");
        ASSERT_EQ(d.currentNode.get(), ctx.object("J"));
        EXPECT_TRUE(d.waysActive);
        EXPECT_EQ(d.nextNode.get(), waypoint(ctx, "Q", 1));
        // Exits count from 1, so 2 stands for way2, which junctionFields() sets to Q_1.
        EXPECT_EQ(d.randomWays, 2);
        EXPECT_EQ(d.wayMove, WayMove::Right);
        EXPECT_EQ(d.myStatue, "PreviousPoint");
        EXPECT_TRUE(d.oneWay) << "way2Mode 0 is a one-way road";
    }
}

// A whole-number name decides wayMove: "1" gives Right, "7" gives Left. Any other name logs an
// error and falls back to Right. The two malformed rows share that wayMove but differ in myStatue,
// which still tells the path's start (Q_1) from its end (R_7).
TEST(AIVehicleRoute, TheExitsNameTellsTheDirectionAlongItsPath) {
    struct Case {
        const char* what;
        const char* exitId;
        const char* rename;  // "" keeps the name the authoring pass gave
        WayMove wayMove;
        const char* myStatue;
        int errors;
    };
    const Case cases[] = {
        {"exit \"1\", a path's start: along nextNode", "Q_1", "", WayMove::Right, "PreviousPoint", 0},
        {"exit \"7\", a path's end: along previousNode", "R_7", "", WayMove::Left, "NextPoint", 0},
        {"exit \"x\": named once, along nextNode", "Q_1", "x", WayMove::Right, "PreviousPoint", 1},
        {"exit \"+2\": named once, along nextNode", "R_7", "+2", WayMove::Right, "NextPoint", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // way1 stays P_3, the waypoint the car came out of, so the exit under test is the one left
        // to choose.
        json document = roads(junctionFields({{"way2", std::string("#") + c.exitId}}));
        // Only the name changes, after the roads are linked; the id stays, so "#Q_1" and "#R_7"
        // still resolve.
        if (*c.rename) (*objectById(document, c.exitId))["name"] = c.rename;
        document["objects"].push_back(carAtJunction());
        // Created before the scene so that it is listening during both loading and stepping.
        LogCapture log;
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        // Five steps, so that an error repeated on every step would break the expected count of 1.
        ctx.step(5);
        const AIVehicle& d = driverOf(ctx, "Car");
        const std::string exitName = *c.rename ? c.rename : c.exitId[0] == 'Q' ? "1" : "7";
        EXPECT_EQ(d.nextNode->name(), exitName);
        EXPECT_EQ(d.wayMove, c.wayMove);
        EXPECT_EQ(d.myStatue, c.myStatue);
        EXPECT_EQ(errorsWith(log, "exit \"" + exitName + "\" of junction J is not named with a whole number"),
                  c.errors);
    }
}

// Reaching the chosen exit, the car follows the path in the direction the exit's name gave.
TEST(AIVehicleRoute, FollowsThePathFromTheChosenExit) {
    json document = roads(junctionFields({{"way2", "#R_7"}}));
    // The fields stand as if J had just chosen R_7. The car faces -x with R_7 at x = -15 ahead of
    // it, and wayMove Left walks the path downwards, from 7 to 6.
    document["objects"].push_back(car("Car", {-8, 0, 40}, -90,
                                      {{"currentNode", "#J"},
                                       {"lastNode", "#P_3"},
                                       {"nextNode", "#R_7"},
                                       {"waysActive", true},
                                       {"wayMove", "Left"},
                                       {"myStatue", "NextPoint"}}));
    SceneTestContext ctx(physicsFrames());
    ctx.loadJson(document);
    ctx.step();
    const AIVehicle& d = driverOf(ctx, "Car");
    EXPECT_EQ(d.currentNode.get(), waypoint(ctx, "R", 7));
    EXPECT_EQ(d.lastNode.get(), waypoint(ctx, "R", 7));
    EXPECT_EQ(d.nextNode.get(), waypoint(ctx, "R", 6));
    EXPECT_FALSE(d.waysActive);
    EXPECT_EQ(d.nodeComponenet.get(), waypoint(ctx, "R", 7)->getComponent<Node>());
    // R_6 lies 12 m straight ahead; the aim point sits the new two-way offset to the right of it.
    EXPECT_GE(d.widthDistance, 3);
    EXPECT_LE(d.widthDistance, 5);
    // An offset of 3 gives atan(3 / 12), about 14.0 degrees, and one of 5 about 22.6, both inside
    // the 65 degree clamp.
    EXPECT_NEAR(d.targetAngle, std::atan2(d.widthDistance, 12.0f) * math::kRad2Deg, 0.01f);
}

// Calls widthDistanceRefrash directly and takes no physics step, so nothing but these calls draws
// an offset between the checks.
TEST(AIVehicleRoute, TheSidewaysOffsetIsDrawnInTheRoadsBand) {
    struct Case {
        const char* what;
        bool oneWay;
        float width;
        float lo, hi;
    };
    const Case cases[] = {
        {"one-way road, width 5", true, 5, -5, 5},
        {"two-way road, width 5", false, 5, 3, 5},
        {"two-way road, width 2: at least 3", false, 2, 3, 3},
        {"two-way road, width 30: at most 20", false, 30, 3, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json document = roads();
        nodeFields(document, "P_2")["widthDistance"] = c.width;
        document["objects"].push_back(carOnP("Car", {0, 0, 0}, 0));
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        AIVehicle& d = driverOf(ctx, "Car");
        Node* band = waypoint(ctx, "P", 2)->getComponent<Node>();
        // Set on the loaded driver because the road kind is otherwise taken from the waypoint, as
        // StartsWithTheRoadKindOfItsWaypoint shows.
        d.oneWay = c.oneWay;
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 200; ++i) {
            d.maxWidthDistance -= 0.1f;  // what a junction does
            // A new offset is drawn only when the band's width differs from the remembered
            // maxWidthDistance, hence the nudge before each call.
            d.widthDistanceRefrash(band);
            lo = std::min(lo, d.widthDistance);
            hi = std::max(hi, d.widthDistance);
        }
        EXPECT_GE(lo, c.lo);
        EXPECT_LE(hi, c.hi);
        // The extremes must fall in the outer tenths: for -5..5, below -4 and above 4. The 1e-4
        // lets the empty band 3..3 pass the strict comparison.
        EXPECT_LT(lo, c.lo + (c.hi - c.lo) * 0.1f + 1e-4f) << "the draws cover the band";
        EXPECT_GT(hi, c.hi - (c.hi - c.lo) * 0.1f - 1e-4f);
        const float kept = d.widthDistance;
        d.widthDistanceRefrash(band);
        EXPECT_EQ(d.widthDistance, kept) << "the same width keeps the offset";
    }
}

// The angle is atan2(sideways, ahead) in the car's frame, with the offset added sideways: 3 over
// 10 gives 16.699 degrees. Results are held within 65 degrees either way, and a target behind
// keeps the sign of its side.
TEST(AIVehicleRoute, AimsAtTheNextWaypointInItsOwnFrame) {
    struct Case {
        const char* what;
        Vec3 target;
        float yaw;
        float widthDistance;
        float angle;
    };
    const Case cases[] = {
        {"ahead and to the right", {10, 0, 10}, 0, 0, 45},
        {"ahead and to the left", {-10, 0, 10}, 0, 0, -45},
        {"straight ahead, 3 m offset to the right", {0, 0, 10}, 0, 3, 16.699f},
        {"behind: clamped", {0.5f, 0, -10}, 0, 0, 65},
        {"far to the left: clamped", {-100, 0, 1}, 0, 0, -65},
        {"the car faces +x, the target lies on +x", {10, 0, 0}, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(
            json{{"objects",
                  {car("Car", {0, 0, 0}, c.yaw, {{"nextNode", "#T"}, {"widthDistance", c.widthDistance}}),
                   marker("T", c.target)}}});
        ctx.step();
        const AIVehicle& d = driverOf(ctx, "Car");
        EXPECT_NEAR(d.targetAngle, c.angle, 0.01f);
        EXPECT_EQ(d.AISteer, 0) << "steering follows the previous step's angle";
        // The second step steers by the angle the first one found: 45 degrees gives 45 / 60 × 7 /
        // 27, about 0.194.
        ctx.step();
        // Smooth-step weight steerSpeed / 3: u = -2/27 + 3/9.
        EXPECT_NEAR(d.AISteer, c.angle / 60 * (7.0f / 27), 1e-4f);
    }
}

// The preset targetAngle of 30 is what the single step steers by, before the aim at T replaces it.
// The divisor turns from 60 to -40, so the steer goes from about 0.130 to -0.194, opposite and
// half as strong again.
TEST(AIVehicleRoute, SteeringIsMirroredOnceTheBackingUpClockRuns) {
    struct Case {
        float stopTimer;
        float steer;
    };
    for (const Case& c : {Case{0, 30.0f / 60 * (7.0f / 27)}, Case{1, 30.0f / -40 * (7.0f / 27)}}) {
        SCOPED_TRACE(c.stopTimer);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(json{
            {"objects",
             {car("Car", {0, 0, 0}, 0, {{"nextNode", "#T"}, {"targetAngle", 30}, {"stopTimer", c.stopTimer}}),
              marker("T", {0, 0, 50})}}});
        ctx.step();
        EXPECT_NEAR(driverOf(ctx, "Car").AISteer, c.steer, 1e-4f);
    }
}

// A car placed on a one-way road ("OnWay", from a junction exit of mode 0) keeps the whole band;
// on a two-way road, or one that starts at no exit ("OneWay"), it keeps right.
TEST(AIVehicleRoute, StartsWithTheRoadKindOfItsWaypoint) {
    struct Case {
        const char* what;
        // The whole component of J0 except its type, which the test puts back after the assignment
        // has dropped it.
        json entryJunction;
        bool oneWay;
    };
    const Case cases[] = {
        {"exit of mode 0: one-way", {{"ways", 1}, {"way1", "#P_1"}, {"way1Mode", 0}}, true},
        {"exit of mode 1: two-way", {{"ways", 1}, {"way1", "#P_1"}, {"way1Mode", 1}}, false},
        {"no exit: neither", {{"ways", 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json document = roads();
        (*objectById(document, "J0"))["components"][0] = c.entryJunction;
        (*objectById(document, "J0"))["components"][0]["type"] = "WaysControl";
        // The car is on P_2 while J0's exit names P_1, so the road kind has to hold for the path
        // and not just for its first waypoint.
        document["objects"].push_back(carOnP("Car", {0, 0, 0}, 0));
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        ctx.step();
        EXPECT_EQ(driverOf(ctx, "Car").oneWay, c.oneWay);
    }
}
