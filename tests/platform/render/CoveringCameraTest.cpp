/*
 * Checks how two overlapping cameras share a frame. Both tests load the same scene, vary only the
 * rectangle of the upper camera and read the views that prepare returns. Preparing a frame also
 * sets the visibility flags of the renderers, so the first test reads them only after a prepare.
 */
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// A riding camera looking along +z at a box, and a cut-scene camera above it looking along -z at
// another box, drawn after it (higher depth), filling the window or only a corner.
json twoCameras(const json& overRect) {
    const auto box = [](const char* id, float z) {
        return json{{"id", id},
                    {"position", {0, 0, z}},
                    {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}}}}};
    };
    return {{"objects",
             {{{"id", "riding"}, {"components", {{{"type", "Camera"}}}}},
              {{"id", "over"},
               {"position", {0, 0, -5}},
               {"rotation", {0, 180, 0}},
               {"components", {{{"type", "Camera"}, {"depth", 1}, {"rect", overRect}}}}},
              box("ahead", 10),
              box("behind", -15)}}};
}

TEST(CoveringCamera, ACameraFillingTheWindowIsTheOnlyViewUntilItIsHidden) {
    SceneTestContext ctx;
    ctx.loadJson(twoCameras({0, 0, 1, 1}));
    RenderSystem& render = *ctx.runtime().system<RenderSystem>();
    // Each call prepares the frame anew and returns a copy of its views, so the calls after
    // setActive both see the change and refresh the flags that seen reads.
    const auto views = [&] { return render.prepare(1920, 1080, false).views; };
    const auto seen = [&](const char* id) {
        return ctx.object(id)->getComponent<MeshRenderer>()->isVisible();
    };

    ASSERT_EQ(views().size(), 1u);
    EXPECT_EQ(views()[0].position, Vec3(0, 0, -5)) << "the cut-scene camera";
    EXPECT_TRUE(seen("behind"));
    EXPECT_FALSE(seen("ahead")) << "only what is on screen counts as seen";

    ctx.object("over")->setActive(false);
    ASSERT_EQ(views().size(), 1u);
    EXPECT_EQ(views()[0].position, Vec3(0, 0, 0)) << "the riding camera takes over";
    EXPECT_TRUE(seen("ahead"));
}

TEST(CoveringCamera, ACameraInACornerDrawsOverTheOneBelowIt) {
    SceneTestContext ctx;
    ctx.loadJson(twoCameras({0.7, 0.7, 0.3, 0.3}));
    const auto& views = ctx.runtime().system<RenderSystem>()->prepare(1920, 1080, false).views;
    // Views come in drawing order: the riding camera, which gives no depth, then the one with
    // depth 1. A corner 0.3 by 0.3 covers only 9 percent of the window.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].position, Vec3(0, 0, 0));
    EXPECT_EQ(views[1].position, Vec3(0, 0, -5));
}

}  // namespace
