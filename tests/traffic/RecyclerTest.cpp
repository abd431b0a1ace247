/*
 * Checks when a recycler removes its object and what that does to the traffic manager's counts.
 * Each test loads a scene holding a player, a manager, a camera and one recyclable box, steps it,
 * then looks the box up by name and reads the counts through the static manager. The scene has to
 * be loaded and drawn before a test judges visibility, which is why load() steps it as well.
 */
#include "platform/core/Scene.h"
#include "support/SceneTestContext.h"
#include "traffic/AIContoller.h"
#include "traffic/SpawnerFixture.h"

#include <gtest/gtest.h>

using json = nlohmann::json;
using namespace spawner_scene;

namespace {

// A recycled object: a box body seen by the camera or not, and its recycler.
json recycled(const Vec3& at, bool vehicle) {
    // The root carries the recycler and the child carries the mesh, so visibility is a matter of
    // the child. Exactly one of vehicle and human is true, which decides the count that should
    // fall.
    return {{"id", "thing"},
            {"name", "Thing"},
            {"position", {at.x, at.y, at.z}},
            {"components", json::array({{{"type", "DestroyGameObject"},
                                         {"myRoot", "#thing"},
                                         {"myBody", "#thingBody"},
                                         {"vehicle", vehicle},
                                         {"human", !vehicle}}})},
            {"children",
             json::array({{{"id", "thingBody"},
                           {"name", "Body"},
                           {"scale", {2, 1.5, 4}},
                           {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}}})}}})}};
}

struct Counts {
    int vehicles, humans;
};

Counts counts() { return {AIContoller::manager->currentVehicles, AIContoller::manager->currentHumans}; }

// Both counts start at 3, so a returned slot reads 2 and shows which kind was given back. Without
// a player, the manager's playerCamera field is removed before loading.
void load(SceneTestContext& ctx, const Vec3& at, bool vehicle, bool withPlayer = true) {
    json m = manager(json::array());
    m["components"][0]["currentVehicles"] = 3;
    m["components"][0]["currentHumans"] = 3;
    if (!withPlayer) m["components"][0].erase("playerCamera");
    ctx.loadJson(scene({player(), m, camera(), recycled(at, vehicle)}));
    // The body's visibility is that of the last frame drawn.
    ctx.step(2);
}

}  // namespace

// The camera at the origin looks along +z; the player stands there too.
TEST(Recycler, GoesOnlyWhenFartherThanClearDistanceAndUnseenAndGivesItsSlotBack) {
    struct Case {
        const char* what;
        Vec3 at;
        bool vehicle;
        bool withPlayer;
        bool gone;
    };
    // The first two rows differ only in the side of the camera, the second and third only in
    // distance, so each pair isolates one condition.
    const Case cases[] = {
        {"151 m on screen", {0, 1, 151}, true, true, false},
        {"151 m behind", {0, 1, -151}, true, true, true},
        {"149 m behind", {0, 1, -149}, true, true, false},
        {"pedestrian 151 m behind", {0, 1, -151}, false, true, true},
        {"no player, 400 m behind", {0, 1, -400}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx;
        load(ctx, c.at, c.vehicle, c.withPlayer);
        ctx.step(3);
        EXPECT_EQ(ctx.scene().find("Thing") == nullptr, c.gone);
        const Counts n = counts();
        // For the pedestrian row, gone is true and vehicle false, so vehicles stay at 3 and humans
        // drop to 2.
        EXPECT_EQ(n.vehicles, c.gone && c.vehicle ? 2 : 3);
        EXPECT_EQ(n.humans, c.gone && !c.vehicle ? 2 : 3);
    }
}

TEST(Recycler, ACarOnScreenBeyondClearDistanceGoesOnceTheCameraTurnsAway) {
    SceneTestContext ctx;
    load(ctx, {0, 1, 140}, true);
    GameObject* thing = ctx.scene().find("Thing");
    ASSERT_NE(thing, nullptr);
    // The car starts at 140, inside the clear distance, and is moved past it while still ahead of
    // the camera, so only being seen keeps it during the 30 steps.
    thing->transform().setPosition({0, 1, 151});
    ctx.step(30);
    ASSERT_NE(ctx.scene().find("Thing"), nullptr);
    EXPECT_EQ(counts().vehicles, 3);

    // A yaw of 180 degrees turns the view from +z to -z, leaving the car behind the camera.
    ctx.object("Cam")->transform().setEulerAngles({0, 180, 0});
    ctx.step(3);
    EXPECT_EQ(ctx.scene().find("Thing"), nullptr);
    EXPECT_EQ(counts().vehicles, 2);
    ctx.step(10);
    EXPECT_EQ(counts().vehicles, 2) << "the slot is given back once";
}
