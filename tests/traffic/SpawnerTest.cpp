#include "platform/core/Scene.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"
#include "traffic/AIContoller.h"
#include "traffic/AIVehicle.h"
#include "traffic/CreateAI.h"
#include "traffic/SpawnerFixture.h"
#include "traffic/TrafficRandom.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;
using namespace spawner_scene;

namespace {

class Spawner : public ::testing::Test {
protected:
    void SetUp() override {
        Constant::restoreInitialValues();
        Constant::levelControllerVar = 3;
        seedTrafficRandom(7);
    }
    void TearDown() override { Constant::restoreInitialValues(); }

    // Loads the objects with the ground, the player, the manager (car templates `templates`) and the
    // spawner, and runs the first frame.
    void start(std::vector<json> objects, const json& templates = json::array({"CarFixture"}), int max = 8) {
        objects.push_back(ground());
        objects.push_back(player());
        objects.push_back(manager(templates, max));
        objects.push_back(spawner());
        ctx.loadJson(scene(objects));
        ctx.step();
    }
    int count() const { return AIContoller::manager ? AIContoller::manager->currentVehicles : -1; }
    // The spawned car standing nearest to `at` (seen from above), within `reach` metres.
    GameObject* carNear(const Vec3& at, float reach = 4) const {
        for (GameObject* car : spawnedCars(ctx.scene())) {
            Vec3 d = car->transform().position() - at;
            d.y = 0;
            if (glm::length(d) <= reach) return car;
        }
        return nullptr;
    }

    SpawnerAssets assets;
    mutable SceneTestContext ctx{assets.setup()};
};

Vec3 around(float metres, float degrees) {
    const float a = glm::radians(degrees);
    return {metres * std::sin(a), 1, metres * std::cos(a)};
}

}  // namespace

TEST_F(Spawner, TrafficBeginsAtLevelIndexThree) {
    for (const int level : {0, 2, 3, 9}) {
        SCOPED_TRACE(level);
        Constant::levelControllerVar = level;
        start({waypoint("w", {0, 1, -90})});
        ctx.stepSeconds(3);
        const std::size_t expected = level >= 3 ? 1 : 0;
        EXPECT_EQ(spawnedCars(ctx.scene()).size(), expected);
        EXPECT_EQ(count(), static_cast<int>(expected));
    }
}

// Every waypoint out of the camera's sight; those strictly between 70 and 110 m get a car, all in
// the first frame (a spawn attempt goes on over every waypoint it found).
TEST_F(Spawner, OnlyWaypointsBetweenSeventyAndOneHundredTenMetresGetCarsAllInOneFrame) {
    struct Case {
        const char* id;
        Vec3 at;
        bool used;
    };
    const Case cases[] = {
        {"near", {-69.9f, 1, 0}, false},   {"justIn", {70.1f, 1, 0}, true},
        {"middle", around(90, 225), true}, {"farIn", around(109.9f, 135), true},
        {"edge", {0, 1, -110}, false},     {"beyond", around(130, 200), false},
    };
    std::vector<json> objects;
    for (const Case& c : cases) objects.push_back(waypoint(c.id, c.at));
    start(objects);
    for (const Case& c : cases) EXPECT_EQ(carNear(c.at) != nullptr, c.used) << c.id;
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(spawnedCars(ctx.scene()).size(), 3u);
}

TEST_F(Spawner, AWaypointTheMainCameraSeesIsSkipped) {
    start({camera(), waypoint("ahead", {0, 1, 90}), waypoint("behind", {0, 1, -90})});
    ctx.stepSeconds(5);
    EXPECT_EQ(carNear({0, 1, 90}), nullptr);
    EXPECT_NE(carNear({0, 1, -90}), nullptr);
    EXPECT_EQ(count(), 1);
}

TEST_F(Spawner, ACarWithinTwentyFiveMetresOfTheWaypointBlocksItAPedestrianDoesNot) {
    struct Case {
        const char* tag;
        float metres;  // from the waypoint
        bool placed;
    };
    const Case cases[] = {{"Vehicle", 20, false}, {"Vehicle", 30, true}, {"Human", 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.metres));
        start({waypoint("w", {0, 1, -90}), taggedBox("other", c.tag, {c.metres, 1, -90})});
        EXPECT_EQ(carNear({0, 1, -90}) != nullptr, c.placed);
        EXPECT_EQ(count(), c.placed ? 1 : 0);
    }
}

TEST_F(Spawner, NoMoreThanTheLimitLiveAndASlotGivenBackIsFilledAgain) {
    std::vector<json> objects;
    for (int i = 0; i < 9; ++i)
        objects.push_back(waypoint(fmt::format("w{}", i), around(90, 100 + 20.0f * i)));
    start(objects);
    EXPECT_EQ(count(), 8);
    ctx.stepSeconds(4.5f);  // two more attempts, at the limit
    ASSERT_EQ(spawnedCars(ctx.scene()).size(), 8u);

    // The recycler's way of giving a slot back: the car goes and the count drops.
    GameObject* gone = spawnedCars(ctx.scene()).front();
    ctx.scene().destroy(gone);
    AIContoller::manager->currentVehicles -= 1;
    ctx.stepSeconds(2.5f);
    EXPECT_EQ(spawnedCars(ctx.scene()).size(), 8u);
    EXPECT_EQ(count(), 8);
}

// A new car stands on the ground below the waypoint, turned to the waypoint it drives to, moved to
// its right by the road's width on two-way roads and by a draw within half of it on one-way roads.
TEST_F(Spawner, ACarIsSetOnTheRoadByTheWaypointsMode) {
    const Vec3 w{0, 0.5f, -90};
    const Vec3 west{-10, 0.5f, -90}, east{10, 0.5f, -90};
    bool sawLeft = false, sawRight = false;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (const char* mode : {"TwoWay", "OnWay"}) {
            SCOPED_TRACE(std::string(mode) + " seed " + std::to_string(seed));
            seedTrafficRandom(seed);
            start(
                {{{"id", "westEnd"}, {"name", "westEnd"}, {"position", {west.x, west.y, west.z}}},
                 {{"id", "eastEnd"}, {"name", "eastEnd"}, {"position", {east.x, east.y, east.z}}},
                 waypoint("w", w, {{"mode", mode}, {"previousNode", "#westEnd"}, {"nextNode", "#eastEnd"}})});
            GameObject* car = carNear(w, 4);
            ASSERT_NE(car, nullptr);
            const CreateAI& spawner = *ctx.object("Spawner")->getComponent<CreateAI>();
            const AIVehicle& driver = *car->getComponent<AIVehicle>();
            const Transform& t = car->transform();
            const Vec3 placed = t.position();
            EXPECT_EQ(spawner.AiVehicleCreated.get(), car);
            EXPECT_EQ(driver.currentNode.get(), ctx.object("w"));
            const bool left = std::string(mode) == "TwoWay" && spawner.randomWay == 1;
            const Vec3 heading = left ? Vec3(-1, 0, 0) : Vec3(1, 0, 0);
            EXPECT_NEAR(glm::dot(t.forward(), heading), 1.0f, 1e-3f);
            EXPECT_EQ(driver.wayMove, left ? WayMove::Left : WayMove::Right);
            EXPECT_EQ(driver.myStatue, left ? "NextPoint" : "PreviousPoint");
            // The two-way "Right" draw heads back along previousNode; every other case along nextNode.
            const bool back = std::string(mode) == "TwoWay" && spawner.randomWay == 2;
            EXPECT_EQ(driver.nextNode.get(), ctx.object(back ? "westEnd" : "eastEnd"));
            // The waypoint's height above the ground does not matter: hit point + 0.5.
            EXPECT_NEAR(placed.y, 0.5f, 0.05f);
            const float side = glm::dot(placed - Vec3(w.x, placed.y, w.z), t.right());
            EXPECT_NEAR(glm::dot(placed - Vec3(w.x, placed.y, w.z), t.forward()), 0.0f, 1e-3f);
            if (std::string(mode) == "TwoWay") {
                EXPECT_NEAR(side, 3.5f, 1e-3f);
                (left ? sawLeft : sawRight) = true;
            } else {
                EXPECT_LE(std::abs(side), 1.75f + 1e-3f);
            }
        }
    }
    EXPECT_TRUE(sawLeft && sawRight) << "twelve draws gave one direction only";
}

TEST_F(Spawner, ANewCarIsNamedAIVehicleAndTheDrawnTemplateIsKept) {
    start({waypoint("w", {0, 1, -90})});
    const CreateAI& spawner = *ctx.object("Spawner")->getComponent<CreateAI>();
    ASSERT_TRUE(spawner.AIVehicle);
    EXPECT_EQ(spawner.AIVehicle->name(), "CarFixture");
    ASSERT_EQ(spawnedCars(ctx.scene()).size(), 1u);
    EXPECT_TRUE(spawnedCars(ctx.scene()).front()->compareTag("Vehicle"));
}

// Bad content: one error line naming it (however often it comes up), no car from it, and the rest
// of the traffic goes on.
TEST_F(Spawner, BadTemplatesEmptySlotsAndWaypointsWithoutNodeAreNamedOnceAndSkipped) {
    struct Case {
        const char* what;
        json templates;
        const char* named;
    };
    const Case cases[] = {
        {"no driver", {"CarNoDriver", "CarFixture"}, "\"CarNoDriver\""},
        {"two wheels", {"CarTwoWheels", "CarFixture"}, "\"CarTwoWheels\""},
        {"empty slot", {nullptr, "CarFixture"}, "entry 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seedTrafficRandom(3);
        LogCapture log;
        std::vector<json> objects;
        for (int i = 0; i < 6; ++i)
            objects.push_back(waypoint(fmt::format("w{}", i), around(90, 100 + 32.0f * i)));
        start(objects, c.templates);
        ctx.stepSeconds(9);
        const auto errors =
            std::count_if(log.errors().begin(), log.errors().end(),
                          [&](const std::string& e) { return e.find(c.named) != std::string::npos; });
        EXPECT_EQ(errors, 1) << (log.errors().empty() ? "" : log.errors().front());
        const auto cars = spawnedCars(ctx.scene());
        EXPECT_FALSE(cars.empty());
        EXPECT_EQ(count(), static_cast<int>(cars.size()));
        for (GameObject* car : cars) EXPECT_NE(car->getComponent<AIVehicle>(), nullptr);
        EXPECT_EQ(ctx.scene().find("CarNoDriver"), nullptr);
        EXPECT_EQ(ctx.scene().find("CarTwoWheels"), nullptr);
    }

    LogCapture log;
    json broken = waypoint("3", {0, 1, -90});
    broken["components"].erase(0);  // the sphere without its Node
    start({{{"id", "path"},
            {"name", "Path-9"},
            {"components", json::array({{{"type", "VehiclePath"}}})},
            {"children", json::array({broken})}},
           waypoint("good", {90, 1, 0})});
    ctx.stepSeconds(5);
    std::vector<std::string> named;
    for (const std::string& e : log.errors())
        if (e.find("has no Node") != std::string::npos) named.push_back(e);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_NE(named.front().find("\"3\" of path \"Path-9\""), std::string::npos) << named.front();
    EXPECT_NE(carNear({90, 1, 0}), nullptr);
}
