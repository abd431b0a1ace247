/*
 * Checks that mesh colliders stay correct when the same mesh is used at several scales and loaded
 * again and again. One context loads a series of scenes, and rays and a resting ball then show
 * where each floor really is. A search tree reused with the wrong scale would move an edge or drop
 * the ball.
 */
#include "PhysicsScenes.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

// The same mesh file twice at different scales, and a ball dropped on the larger one. The search
// trees built for a mesh are lent to the next load of the same triangles, so this runs across loads.
json floors(float wideScale) {
    auto floor = [](const std::string& name, float y, float scale) {
        return json{{"id", name},
                    {"name", name},
                    {"position", {0, y, 0}},
                    {"scale", {scale, 1, scale}},
                    {"components", json::array({{{"type", "MeshCollider"}, {"mesh", "meshes/floor.obj"}}})}};
    };
    return scene({floor("Floor", 0, 1),
                  floor("Wide", -10, wideScale),
                  {{"id", "ball"},
                   {"name", "Ball"},
                   {"position", {12, -8, 0}},
                   {"components", json::array({{{"type", "Rigidbody"}, {"mass", 1}},
                                               {{"type", "SphereCollider"}, {"radius", 0.5}}})}}});
}

TEST(MeshBuildShare, ReloadedAndRescaledMeshesCollideWhereTheirOwnTrianglesAre) {
    TempDir dir;
    // The square reaches 5 m from its centre, so a scale of 3 puts the edge at 15 and a scale of 4
    // at 20.
    dir.write("meshes/floor.obj", "# a 10 m square\nv -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\nf 1 4 3 2\n");
    SceneTestContext::Setup setup = stepFrames();
    setup.assetsDir = dir.path();
    SceneTestContext ctx(setup);
    struct Load {
        float wideScale;
        float wideEdge;  // metres from the centre
    };
    // The same scale twice, then another, then the first again, so each load follows one whose
    // data may or may not fit.
    for (const Load& load : {Load{3, 15}, Load{3, 15}, Load{4, 20}, Load{3, 15}}) {
        SCOPED_TRACE("wide floor scaled " + std::to_string(load.wideScale));
        ctx.loadJson(floors(load.wideScale));
        ctx.step(60);
        PhysicsSystem& physics = *ctx.runtime().system<PhysicsSystem>();
        auto onFloor = physics.raycast({1, 5, 1}, {0, -1, 0});
        ASSERT_TRUE(onFloor);
        EXPECT_EQ(onFloor->collider->gameObject().name(), "Floor");
        // At x = 14.5 or 19.5 the ray is far outside the small floor's 5 m and meets only the wide
        // one.
        auto onWide = physics.raycast({load.wideEdge - 0.5f, 5, 0}, {0, -1, 0});
        ASSERT_TRUE(onWide);
        EXPECT_EQ(onWide->collider->gameObject().name(), "Wide");
        EXPECT_NEAR(onWide->point.y, -10, 1e-3f);
        EXPECT_FALSE(physics.raycast({load.wideEdge + 0.5f, -5, 0}, {0, -1, 0}))
            << "past the wide floor's edge";
        // The wide floor lies at -10 and the ball's radius is 0.5.
        EXPECT_NEAR(ctx.object("Ball")->transform().position().y, -9.5f, 0.05f) << "the ball rests on it";
    }
}

}  // namespace
