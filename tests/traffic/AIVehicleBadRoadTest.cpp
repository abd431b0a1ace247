/*
 * Puts a traffic car on roads that give it no way on and checks how it reacts: it keeps driving at
 * a junction with no usable exit, and brakes where the path ends or its target is gone. Each test
 * builds its scene as JSON with shared helpers, changes node or car fields before loading, steps
 * the physics and then reads the driver's state. The last test shows that the vehicle status
 * decides whether the car drives at all.
 */
#include "traffic/AIVehicle.h"
#include "traffic/AIVehicleScene.h"
#include "traffic/TrafficRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using json = nlohmann::json;
using namespace ai_vehicle_test;

// A junction that offers no exit the car may take: every draw would be refused. The car keeps heading
// for the junction, as where a junction offers a single way, and the junction is named once.
TEST(AIVehicleBadRoad, AJunctionWithoutAUsableExitKeepsTheCarHeadingForIt) {
    struct Case {
        const char* what;
        json junction;
        int errors;         // 0: the single-way junction, which is no error
        const char* takes;  // the exit taken, "" for none
    };
    // Here way2 is an exit the car could take, so the cases with 0 and -2 ways fail because of the
    // count alone.
    const auto bothExitsAnd = [](int ways) {
        return json{{"ways", ways}, {"way1", "#P_3"}, {"way2", "#Q_1"}};
    };
    // The two rows with 6 ways differ only in way3: without it the way back is the sole exit set
    // and one error is due, with it the car must end on exit 3, towards Q_1.
    const Case cases[] = {
        {"a single way", {{"ways", 1}, {"way1", "#Q_1"}}, 0, ""},
        {"both exits are the one it came from", {{"ways", 2}, {"way1", "#P_3"}, {"way2", "#P_3"}}, 1, ""},
        {"exits 1..3 empty", {{"ways", 3}}, 1, ""},
        {"ways 0", bothExitsAnd(0), 1, ""},
        {"ways -2", bothExitsAnd(-2), 1, ""},
        {"ways 6, only the way back set", {{"ways", 6}, {"way1", "#P_3"}}, 1, ""},
        {"ways 6, exit 3 set: taken", {{"ways", 6}, {"way1", "#P_3"}, {"way3", "#Q_1"}}, 0, "Q_1"},
        {"exit 2 carries no Node", {{"ways", 2}, {"way1", "#P_3"}, {"way2", "#J2"}}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded again for each case, so its draws do not depend on the cases run before it.
        seedTrafficRandom(3);
        json document = roads(c.junction);
        document["objects"].push_back(carAtJunction());
        LogCapture log;
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(document);
        ctx.step(30);
        AIVehicle& d = driverOf(ctx, "Car");
        GameObject* junction = ctx.object("J");
        // The car has arrived at the junction; in the cases without an exit its next node is that
        // same junction.
        ASSERT_EQ(d.currentNode.get(), junction);
        if (*c.takes) {
            EXPECT_EQ(d.nextNode.get(), waypoint(ctx, "Q", 1));
            EXPECT_EQ(d.randomWays, 3);
        } else {
            EXPECT_EQ(d.nextNode.get(), junction);
            EXPECT_EQ(d.randomWays, 1);
            EXPECT_FALSE(d.AIBrake) << "the car drives on towards the junction";
            // 10 / 50 = 0.2, the same value the last test expects of a car driving towards a plain
            // marker.
            EXPECT_FLOAT_EQ(d.AIAccel, 10.0f / 50);
            EXPECT_TRUE(std::isfinite(d.targetAngle));
        }
        const std::string line = "junction J offers no exit";
        // Counted after 30 steps, so an error repeated on each step would show up here.
        EXPECT_EQ(errorsWith(log, line), c.errors);
        if (c.errors) {
            // Asks for an exit once more by a direct call; the next node is still the junction,
            // and the count must not grow.
            d.RandomWay(d.nextNode, 2);
            EXPECT_EQ(errorsWith(log, line), c.errors) << "one line per car and junction";
        }
    }
}

// A path end that leads to no junction: the car brakes to a stop there and stays.
TEST(AIVehicleBadRoad, APathEndLeadingNowhereStopsTheCarForGood) {
    json document = roads();
    // The link has to be cut in the JSON, before the scene is loaded from it.
    nodeFields(document, "Q_2").erase("nextNode");
    // The car starts out heading for Q_2 and must have it as its current node after the first
    // step. The angle of 12 is a marker: starting from 0, a reset could not be told from a value
    // left alone.
    document["objects"].push_back(car("Car", {23, 0, 40}, 90,
                                      {{"currentNode", "#Q_1"},
                                       {"nextNode", "#Q_2"},
                                       {"wayMove", "Right"},
                                       {"myStatue", "PreviousPoint"},
                                       {"targetAngle", 12}}));
    SceneTestContext ctx(physicsFrames());
    ctx.loadJson(document);
    const AIVehicle& d = driverOf(ctx, "Car");
    // Checked after each of the 100 steps, so letting go of the brake even for one step fails the
    // test.
    for (int i = 0; i < 100; ++i) {
        ctx.step();
        ASSERT_EQ(d.currentNode.get(), waypoint(ctx, "Q", 2));
        ASSERT_FALSE(d.nextNode);
        ASSERT_TRUE(d.AIBrake) << "step " << i;
        ASSERT_EQ(d.AIAccel, 0) << "step " << i;
        ASSERT_EQ(d.targetAngle, 12) << "no aim point to turn to";
    }
}

// The waypoint the car heads for disappears (a broken scene edit, a removed object): same stop.
TEST(AIVehicleBadRoad, ALostTargetStopsTheCar) {
    SceneTestContext ctx(physicsFrames());
    ctx.loadJson(
        json{{"objects", {car("Car", {0, 0, 0}, 0, {{"nextNode", "#T"}}), marker("T", {0, 0, 50})}}});
    ctx.step();
    const AIVehicle& d = driverOf(ctx, "Car");
    // Shows the car driving first, so that the braking below can be put down to the lost target.
    EXPECT_FALSE(d.AIBrake);
    ctx.scene().destroy(ctx.object("T"));
    ctx.step(3);
    EXPECT_TRUE(d.AIBrake);
    EXPECT_EQ(d.AIAccel, 0);
}

// The three cases share one road and one target and differ only in the status, so a car that stays
// at zero acceleration does so because of its status and not for want of somewhere to go.
TEST(AIVehicleBadRoad, OnlyATrafficCarDrives) {
    struct Case {
        const char* status;
        bool active;
    };
    for (const Case& c : {Case{"AI", true}, Case{"Player", false}, Case{"EmptyOn", false}}) {
        SCOPED_TRACE(c.status);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(json{{"objects",
                           {car("Car", {0, 0, 0}, 0, {{"nextNode", "#T"}, {"vehicleStatus", c.status}}),
                            marker("T", {0, 0, 50})}}});
        ctx.step();
        const AIVehicle& d = driverOf(ctx, "Car");
        EXPECT_EQ(d.AIActive, c.active);
        EXPECT_FLOAT_EQ(d.AIAccel, c.active ? 10.0f / 50 : 0);
    }
}
