/*
 * Loads two MeshColliders from OBJ files through scene JSON: the good one must give triangles that
 * a ray can hit, and the bad one must be logged without stopping the rest of the scene.
 */
#include "PhysicsScenes.h"

#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

using namespace physics_test;

namespace {

TEST(MeshCollider, LoadsAnObjFileFromTheAssetsAndReportsABadOne) {
    TempDir dir;
    // The quad is split into two triangles, and its order 1 4 3 2 makes (v4 - v1) x (v3 - v1)
    // point along +y.
    dir.write("meshes/floor.obj", "# a 10 m square\nv -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\nf 1 4 3 2\n");
    dir.write("meshes/broken.obj", "v 0 0 0\nf 1 2 3\n");
    SceneTestContext::Setup setup = stepFrames();
    setup.assetsDir = dir.path();
    SceneTestContext ctx(setup);
    // Must exist before loadJson, since the face error is reported during the load.
    LogCapture log;
    auto meshObject = [](const std::string& name, const std::string& file, float y) {
        return json{{"id", name},
                    {"name", name},
                    {"position", {0, y, 0}},
                    {"components", json::array({{{"type", "MeshCollider"}, {"mesh", file}}})}};
    };
    ctx.loadJson(
        scene({meshObject("Floor", "meshes/floor.obj", 0), meshObject("Broken", "meshes/broken.obj", 3)}));
    EXPECT_EQ(ctx.object("Floor")->getComponent<MeshCollider>()->triangleCount(), 2u);
    EXPECT_TRUE(log.contains("Broken: MeshCollider mesh \"meshes/broken.obj\": bad face index on line 2"));
    auto hit = ctx.runtime().system<PhysicsSystem>()->raycast({1, 5, 1}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Floor");
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);
    EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
}

}  // namespace
