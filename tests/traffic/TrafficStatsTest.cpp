#include "platform/core/Scene.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"
#include "traffic/AIContoller.h"
#include "traffic/SpawnerFixture.h"
#include "traffic/TrafficRandom.h"
#include "traffic/TrafficStats.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using namespace spawner_scene;

namespace {

constexpr float kStep = 0.02f;  // one physics step a frame

// A driver-only car (nothing moves it but the test), heading along `yaw` degrees (0 is +z).
json car(const std::string& id, const Vec3& at, float yaw, json driver = json::object()) {
    driver["type"] = "AIVehicle";
    driver["vehicleStatus"] = "AI";
    driver["AIActive"] = false;
    return {{"id", id},
            {"name", id},
            {"tag", "Vehicle"},
            {"position", {at.x, at.y, at.z}},
            {"rotation", {0, yaw, 0}},
            {"components", json::array({driver})}};
}

// The waypoint "L" at (0, 0.5, -10) that a light governs, the last one before junction "J"; its
// state is "NextPoint", so cars coming along a path to it ("PreviousPoint") are held by it.
std::vector<json> light(const char* mode) {
    return {
        {{"id", "J"},
         {"name", "J"},
         {"position", {0, 0.5, 40}},
         {"components", json::array({{{"type", "WaysControl"}}})}},
        waypoint("L", {0, 0.5f, -10},
                 {{"trafficNode", true}, {"trafficMode", mode}, {"nextNode", "#J"}, {"previousNode", "#J"}})};
}

TrafficStats& addStats(SceneTestContext& ctx) {
    return ctx.runtime().addSystem(std::make_unique<TrafficStats>(ctx.runtime()));
}

SceneTestContext::Setup oneStepFrames() {
    SceneTestContext::Setup s;
    s.frameTime = kStep;
    return s;
}

}  // namespace

// Car "waits" 15 m before a red light on its own path end, "queued" stands 8 m behind it facing the
// same way, "across" stands beside it facing across its way (it heads for no light), "alone" stands
// far from any light.
TEST(TrafficStats, ACarStandingThirtySecondsIsStuckUnlessALightHoldsItOrItQueuesBehindOne) {
    SceneTestContext ctx(oneStepFrames());
    TrafficStats& stats = addStats(ctx);
    std::vector<json> objects = light("Stop");
    const json heading = {{"myStatue", "PreviousPoint"}, {"nextNode", "#L"}};
    objects.push_back(car("waits", {0, 0.5f, -25}, 0, heading));
    objects.push_back(car("queued", {0, 0.5f, -33}, 0, heading));
    objects.push_back(car("across", {-8, 0.5f, -25}, 90));
    objects.push_back(car("alone", {150, 0.5f, 150}, 0));
    ctx.loadJson(scene(objects));
    ctx.stepSeconds(29);
    EXPECT_EQ(stats.stuck(), 0);
    ctx.stepSeconds(2);
    EXPECT_EQ(stats.stuck(), 2) << "\"across\" and \"alone\"";
    ctx.stepSeconds(40);
    EXPECT_EQ(stats.stuck(), 2) << "a car is counted once";
    EXPECT_EQ(stats.maxLive(), 4);

    // Moving again ends nothing already counted, and a car that moves is never stuck.
    SceneTestContext moving(oneStepFrames());
    TrafficStats& other = addStats(moving);
    moving.loadJson(scene({car("rolls", {0, 0.5f, 0}, 0)}));
    Transform& t = moving.object("rolls")->transform();
    for (int i = 0; i < 1600; ++i) {
        t.setPosition(t.position() + Vec3(0, 0, 1.5f * kStep));  // 1.5 m/s
        moving.step();
    }
    EXPECT_EQ(other.stuck(), 0);
}

// A car driven through the light's waypoint at 20 m/s.
TEST(TrafficStats, ARedLightRunIsCrossingALightThatIsNotGoFromTheCarsOwnPathEnd) {
    struct Case {
        const char* what;
        const char* mode;
        const char* myStatue;
        float sideways;
        int runs;
    };
    const Case cases[] = {
        {"red, own path end", "Stop", "PreviousPoint", 0, 1},
        {"yellow, own path end", "Wait", "PreviousPoint", 2, 1},
        {"green", "Go", "PreviousPoint", 0, 0},
        {"red, leaving through it", "Stop", "NextPoint", 0, 0},
        {"red, passing the next road over", "Stop", "PreviousPoint", 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx(oneStepFrames());
        TrafficStats& stats = addStats(ctx);
        std::vector<json> objects = light(c.mode);
        objects.push_back(car("runner", {c.sideways, 0.5f, -20}, 0, {{"myStatue", c.myStatue}}));
        ctx.loadJson(scene(objects));
        Transform& t = ctx.object("runner")->transform();
        for (int i = 0; i < 40; ++i) {
            t.setPosition(t.position() + Vec3(0, 0, 20 * kStep));
            ctx.step();
        }
        EXPECT_EQ(stats.redLightRuns(), c.runs);
    }
}

TEST(TrafficStats, OneContactBetweenTwoCarsCountsOnceWhicheverCarReportsIt) {
    SceneTestContext ctx(oneStepFrames());
    TrafficStats& stats = addStats(ctx);
    ctx.loadJson(scene({car("a", {0, 0, 0}, 0), car("b", {0, 0, 5}, 0)}));
    GameObject& a = *ctx.object("a");
    GameObject& b = *ctx.object("b");
    stats.carsTouched(a, b);
    stats.carsTouched(b, a);
    EXPECT_EQ(stats.carCollisions(), 1);
    ctx.step();  // a later contact start is another collision
    stats.carsTouched(b, a);
    EXPECT_EQ(stats.carCollisions(), 2);
}

// Counts the contacts that begin between its car and another object.
class ContactStarts : public Behaviour {
public:
    const GameObject* other = nullptr;
    int starts = 0;
    void onCollisionEnter(const Collision& c) override {
        const GameObject* hit = c.rigidbody ? &c.rigidbody->gameObject() : c.gameObject;
        if (hit == other) ++starts;
    }
};

// Each contact start between two cars reaches both car bodies; the report counts it once.
TEST(TrafficStats, TwoCarBodiesThatRunIntoEachOtherCountEachContactOnce) {
    SpawnerAssets assets;
    SceneTestContext ctx(assets.setup(kStep));
    TrafficStats& stats = addStats(ctx);
    // Parked cars (their drivers idle): one standing, one 0.6 m behind it pushed into its back.
    auto parked = [](const std::string& id, float z, float speed) {
        return json{{"id", id},
                    {"template", "CarFixture"},
                    {"name", id},
                    {"position", {0, 0.1, z}},
                    {"overrides",
                     {{"car",
                       {{"AIVehicle", {{"vehicleStatus", "EmptyOff"}}},
                        {"Rigidbody", {{"velocity", {0, 0, speed}}}}}}}}};
    };
    ctx.loadJson(scene({ground(), parked("front", 0, 0), parked("back", -4.8f, 8)}));
    ContactStarts& starts = *ctx.object("front")->addComponent<ContactStarts>();
    starts.other = ctx.object("back");
    ctx.stepSeconds(3);
    EXPECT_GE(starts.starts, 1);
    EXPECT_EQ(stats.carCollisions(), starts.starts);
}

TEST(TrafficStats, TheLineCountsSpawnsAndRecyclesAcrossSceneLoads) {
    Constant::restoreInitialValues();
    Constant::levelControllerVar = 5;
    seedTrafficRandom(11);
    SpawnerAssets assets;
    SceneTestContext ctx(assets.setup(kStep));
    TrafficStats& stats = addStats(ctx);
    const json document = scene({ground(), player(), manager(json::array({"CarFixture"})), spawner(),
                                 waypoint("w", {0, 1, -90}), waypoint("v", {90, 1, 0})});
    ctx.loadJson(document);
    ctx.step();
    EXPECT_EQ(stats.spawned(), 2);
    // The player leaves: both cars are farther than 150 m and nobody sees them.
    ctx.object("Player")->transform().setPosition({-400, 1, 400});
    ctx.step(2);
    EXPECT_EQ(stats.recycled(), 2);
    EXPECT_EQ(AIContoller::manager->currentVehicles, 0);

    ctx.loadJson(document);
    ctx.stepSeconds(1);
    const std::string line = stats.line();
    const std::string counts =
        "traffic: spawned=4 recycled=2 max_live=2 stuck=0 car_collisions=0 red_light_runs=0 sim_seconds=";
    ASSERT_EQ(line.substr(0, counts.size()), counts);
    // Simulated time of both loads: three frames, then one second.
    EXPECT_NEAR(std::stod(line.substr(counts.size())), 1.06, 0.051);
    Constant::restoreInitialValues();
}
