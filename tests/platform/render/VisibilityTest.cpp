#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking along +z (60 degrees, 16:9 headless display), and one box per case.
nlohmann::json sceneWithBoxes(const std::vector<std::pair<std::string, Vec3>>& boxes) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"id", "cam"},
                       {"name", "Cam"},
                       {"tag", "MainCamera"},
                       {"components", {{{"type", "Camera"}, {"fieldOfView", 60}, {"farClipPlane", 100}}}}});
    for (const auto& [name, p] : boxes)
        objects.push_back({{"id", name},
                           {"name", name},
                           {"position", {p.x, p.y, p.z}},
                           {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}}}}});
    return {{"objects", objects}};
}

struct Case {
    const char* name;
    Vec3 position;
    bool visible;
};

const Case kCases[] = {
    {"ahead", {0, 0, 10}, true},
    {"behind", {0, 0, -10}, false},
    {"centre outside the right plane, corner inside", {9.5f * 0.57735f * 16 / 9 + 0.3f, 0, 9.5f}, true},
    {"far to the right", {40, 0, 10}, false},
    {"above the top plane", {0, 12, 10}, false},
    {"closer than the near plane", {0, 0, -0.6f}, false},
    {"beyond the far plane", {0, 0, 101}, false},
    {"straddling the far plane", {0, 0, 100.2f}, true},
};

} // namespace

TEST(RenderVisibility, CamerasSetTheVisibleFlagHeadless) {
    SceneTestContext ctx;
    std::vector<std::pair<std::string, Vec3>> boxes;
    for (const Case& c : kCases) boxes.emplace_back(c.name, c.position);
    ctx.loadJson(sceneWithBoxes(boxes));
    ASSERT_FALSE(ctx.runtime().system<RenderSystem>()->hasBackend());
    ctx.step();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto* r = ctx.object(c.name)->getComponent<MeshRenderer>();
        EXPECT_EQ(r->isVisible(), c.visible);
        // The camera's own frustum test of the box agrees with the flag.
        EXPECT_EQ(Camera::main(ctx.scene())->frustum().intersects(r->bounds()), c.visible);
    }
}

TEST(RenderVisibility, FlagFollowsCamerasAndRenderersBeingSwitched) {
    SceneTestContext ctx;
    ctx.loadJson(sceneWithBoxes({{"a", {0, 0, 10}}}));
    auto* box = ctx.object("a")->getComponent<MeshRenderer>();
    auto* cam = ctx.object("Cam")->getComponent<Camera>();
    ctx.step();
    EXPECT_TRUE(box->isVisible());

    cam->setEnabled(false);  // no camera: nothing is seen
    ctx.step();
    EXPECT_FALSE(box->isVisible());

    cam->setEnabled(true);
    box->setEnabled(false);
    ctx.step();
    EXPECT_FALSE(box->isVisible());

    // A second camera turned towards a box the first cannot see makes it visible to "any camera".
    box->setEnabled(true);
    box->transform().setPosition({0, 0, -10});
    ctx.step();
    EXPECT_FALSE(box->isVisible());
    GameObject* back = ctx.scene().createObject("Back");
    back->addComponent<Camera>();
    back->transform().setEulerAngles({0, 180, 0});
    ctx.step();
    EXPECT_TRUE(box->isVisible());
}

TEST(RenderVisibility, BoundsFollowRotationScaleAndParents) {
    SceneTestContext ctx;
    ctx.loadJson(std::string(R"({"objects": [
        {"id": "p", "name": "Parent", "position": [10, 0, 0], "rotation": [0, 90, 0],
         "children": [{"id": "c", "name": "Child", "position": [0, 0, 2], "scale": [4, 1, 1],
                       "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]}]})"));
    const Bounds b = ctx.object("Child")->getComponent<MeshRenderer>()->bounds();
    // Yawed 90 degrees, the child's +z is world +x and its 4 m wide x axis lies along world z.
    EXPECT_NEAR(b.center.x, 12, 1e-4);
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4);
    EXPECT_NEAR(b.extents.z, 2.0f, 1e-4);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-4);
}

TEST(RenderVisibility, FrustumPlanesPointInwards) {
    SceneTestContext ctx;
    ctx.loadJson(sceneWithBoxes({}));
    const Camera* cam = Camera::main(ctx.scene());
    const Frustum f = cam->frustum(16.0f / 9.0f);
    EXPECT_TRUE(f.contains({0, 0, 5}));
    EXPECT_FALSE(f.contains({0, 0, -5}));
    EXPECT_FALSE(f.contains({0, 0, 0.1f}));  // nearer than the near plane
    for (const Plane& p : f.planes) EXPECT_GT(p.signedDistance({0, 0, 50}), 0);
    // Screen projection agrees: a point straight ahead lands in the middle of the window.
    const Vec3 s = cam->worldToScreenPoint({0, 0, 5}, {1920, 1080});
    EXPECT_NEAR(s.x, 960, 1e-2);
    EXPECT_NEAR(s.y, 540, 1e-2);
    EXPECT_NEAR(s.z, 5, 1e-4);
    // +x is to the right on screen.
    EXPECT_GT(cam->worldToScreenPoint({1, 0, 5}, {1920, 1080}).x, 960);
}
