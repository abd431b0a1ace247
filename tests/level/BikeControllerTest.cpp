/*
 * Checks how a BikeController picks, places and hands over the ridden bike when a scene starts. A
 * test first writes the chosen bike and level into Constant, and the ownership key into the prefs
 * where one is needed, and only then calls load() and step(), because the controller acts on those
 * values as the scene starts. The outcome is read from the bikes' active flags, the camera's two
 * targets, world poses and the captured log. The last test also reads Constant back, since the
 * controller writes the bike it settled on there.
 */
#include "bike/BikeCamera.h"
#include "level/BikeController.h"
#include "platform/core/Math.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using json = nlohmann::json;

namespace {

class BikePlacement : public ::testing::Test {
protected:
    // Constant is static and outlives a test, so it is reset on both sides: before, against
    // leftovers from other tests, and after, so that the bike and level chosen here do not leak
    // out.
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }

    // Five bikes with bodies (so a move must reach the physics body too), each with a rider part, and
    // eleven spawn points under a moved and turned parent (so world poses are what counts).
    void load() {
        json objects = json::array();
        // The ground box is 1 high and centred at y = -0.5, so its top is at y = 0. A bike's box
        // is also 1 high, so a bike placed at y = 0.5 just rests on it.
        objects.push_back({{"id", "ground"},
                           {"position", {0, -0.5, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}});
        objects.push_back(
            {{"id", "camera"}, {"components", {{{"type", "Camera"}}, {{"type", "BikeCamera"}}}}});
        json bikes = json::array(), pelvis = json::array(), spawns = json::array();
        for (int i = 0; i < 5; ++i) {
            const std::string id = "bike" + std::to_string(i);
            // The bikes start inactive, so one found active later was switched on by the
            // controller. Their x is -20 + 3 * i, which puts bike3 at x = -11, z = -30, well away
            // from its spawn point.
            objects.push_back(
                {{"id", id},
                 {"active", false},
                 {"position", {-20 + 3 * i, 0.5, -30}},
                 {"components",
                  {{{"type", "Rigidbody"}, {"mass", 200}}, {{"type", "BoxCollider"}, {"size", {0.5, 1, 2}}}}},
                 {"children", {{{"id", "pelvis" + std::to_string(i)}, {"position", {0, 1, 0}}}}}});
            // The lists are matched by index: entry i of bikes and of pelvis belong to the same
            // bike, so both pushes must stay in step.
            bikes.push_back("#" + id);
            pelvis.push_back("#pelvis" + std::to_string(i));
        }
        objects.push_back({{"id", "spawns"}, {"position", {10, 0, 5}}, {"rotation", {0, 90, 0}}});
        // The list index is the level index, 0 to 10. Offset and yaw both grow with l, so a wrong
        // index shows in the pose: spawn7 has local x 28 and yaw 70.
        for (int l = 0; l <= 10; ++l) {
            objects.push_back({{"id", "spawn" + std::to_string(l)},
                               {"parent", "#spawns"},
                               {"position", {4.0 * l, 0.5, 2}},
                               {"rotation", {0, 10.0 * l, 0}}});
            spawns.push_back("#spawn" + std::to_string(l));
        }
        objects.push_back({{"id", "controller"},
                           {"components",
                            {{{"type", "BikeController"},
                              {"bikes", bikes},
                              {"Pelvis", pelvis},
                              {"PlayerSpawnPoints", spawns}}}}});
        ctx.loadJson(json{{"scene", "Placement"}, {"objects", objects}});
    }
    // Returns a reference, so the id has to exist in the loaded scene; the expectation prints the
    // name of one that does not.
    GameObject& named(const std::string& name) {
        GameObject* o = ctx.object(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }

    SceneTestContext ctx;
};

TEST_F(BikePlacement, TheChosenBikeStandsOnTheLevelsSpawnPointWithTheCameraOnItAndItsRider) {
    Constant::bikeIndex = 3;
    Constant::levelControllerVar = 7;
    // The ownership key counts from 1 while the index counts from 0, so index 3 needs "Bike4".
    // Without the value 1 here the controller would fall back to bike 0.
    ctx.prefs().setInt("Bike4", 1);
    // The capture has to exist before load() and step(), or the lines logged at start-up would be
    // missed.
    LogCapture log;
    load();
    ctx.step();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(named("bike" + std::to_string(i)).activeSelf(), i == 3) << i;
    // Looks for a whole line equal to "3"; a longer line that merely contains a 3 does not count.
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "3"), log.lines().end()) << "the bike index";

    BikeCamera* camera = ctx.find<BikeCamera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->target.get(), &named("bike3").transform());
    EXPECT_EQ(camera->BikerMan.get(), &named("pelvis3").transform());

    const Transform& spawn = named("spawn7").transform();
    const Transform& bike = named("bike3").transform();
    EXPECT_LT(glm::length(bike.position() - spawn.position()), 0.05f);
    EXPECT_NEAR(bike.eulerAngles().y, spawn.eulerAngles().y, 0.5f);
    EXPECT_NEAR(spawn.eulerAngles().y, 160.0f, 0.01f) << "the spawn's world yaw: parent 90 + own 70";

    // The body was moved with the object: a second of physics leaves it at the spawn point, not
    // back where the scene had it.
    ctx.stepSeconds(1.0f);
    // Only x and z are compared, so any settling in height on the ground does not count as drift.
    EXPECT_LT(glm::length(Vec2(bike.position().x, bike.position().z) -
                          Vec2(spawn.position().x, spawn.position().z)),
              0.2f);
}

TEST_F(BikePlacement, ALevelIndexWithoutASpawnPointIsNamedAndTheSceneRuns) {
    // One past the last spawn point, as the list covers 0 to 10. No ownership key is stored, so
    // bike0 is the one expected to be ridden.
    Constant::levelControllerVar = 11;
    LogCapture log;
    load();
    ctx.step(3);
    // An assertion, because the next check reads errors()[0]. Exactly one error after three frames
    // also shows that the message is not repeated each frame.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("no spawn point for level index 11"), std::string::npos)
        << log.errors()[0];
    EXPECT_TRUE(named("bike0").activeSelf());
}

// Only a bike the player owns is ridden: anything else is bike index 0, said in one line, and the
// state carries 0 on so the charging and repair effects follow the same bike.
TEST_F(BikePlacement, ABikeThePlayerCannotRideBecomesTheFirstBike) {
    // Bike 0 needs no key. Only the value 1 counts as owned, so 7 is refused like 0, and owning
    // "Bike3" does not help index 1. The indexes 5 and -1 lie just outside each end of the list.
    const struct {
        int bike;
        const char* key;  // ownership key to store, or null
        int stored;
        int ridden;
        const char* line;  // expected log text, or null for none
    } cases[] = {
        {2, "Bike3", 1, 2, nullptr},
        {4, "Bike5", 1, 4, nullptr},
        {0, nullptr, 0, 0, nullptr},
        {2, nullptr, 0, 0, "bike index 2 is not owned (\"Bike3\" is not 1)"},
        {2, "Bike3", 0, 0, "bike index 2 is not owned"},
        {2, "Bike3", 7, 0, "bike index 2 is not owned (\"Bike3\" is not 1)"},
        {1, "Bike3", 1, 0, "bike index 1 is not owned (\"Bike2\" is not 1)"},
        {5, nullptr, 0, 0, "bike index 5 is outside 0..4"},
        {-1, nullptr, 0, 0, "bike index -1 is outside 0..4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bike) + " " + (c.key ? c.key : "-") + "=" + std::to_string(c.stored));
        // The cases share one context, so keys must be cleared: "Bike3" = 1 from the first case
        // would otherwise make the fourth, which stores nothing, ride bike 2.
        ctx.prefs().deleteAll();
        if (c.key) ctx.prefs().setInt(c.key, c.stored);
        Constant::bikeIndex = c.bike;
        Constant::levelControllerVar = 2;
        LogCapture log;
        load();
        ctx.step(2);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(named("bike" + std::to_string(i)).activeSelf(), i == c.ridden) << i;
        EXPECT_EQ(Constant::bikeIndex, c.ridden);
        EXPECT_TRUE(log.errors().empty());
        int fallbackLines = 0;
        // Each comparison adds 1 for a matching line and 0 otherwise, so a fallback reported twice
        // would give 2 and fail the check below.
        for (const std::string& line : log.lines())
            fallbackLines += line.find("bike index 0 is ridden") != std::string::npos;
        EXPECT_EQ(fallbackLines, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
        BikeCamera* camera = ctx.find<BikeCamera>();
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->target.get(), &named("bike" + std::to_string(c.ridden)).transform());
    }
}

}  // namespace
