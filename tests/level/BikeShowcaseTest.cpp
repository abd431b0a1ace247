/*
 * Plays two small scenes frame by frame: a camera whose field of view is animated by button
 * clicks, and a bike that turns by itself. Both use a fixed frame time, so a number of steps
 * converts directly into seconds and the expected angles can be worked out by hand. The clock's
 * time scale matters in the second scene, which is loaded while paused.
 */
#include "level/CameraController.h"
#include "platform/anim/Animation.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

// With 0.1 s per frame, step(10) is one second at time scale 1.
SceneTestContext::Setup tenthSeconds() {
    SceneTestContext::Setup s;
    s.frameTime = 0.1f;
    return s;
}

TEST(BikeShowcase, TheCameraControllerZoomsInAndOutWithItsTwoClips) {
    SceneTestContext ctx(tenthSeconds());
    // A clip with one track and keys at 0 s and 1 s, so it takes one second to go from one value
    // to the other.
    const auto zoom = [](const char* name, float from, float to) {
        return json{{"name", name},
                    {"tracks", {{{"property", "Camera.fieldOfView"}, {"keys", {{0, from}, {1, to}}}}}}};
    };
    // The click is bound by object, component and handler name, so the test goes through the
    // scene's own wiring instead of calling the controller directly.
    const auto button = [](const char* id, const char* handler) {
        return json{{"id", id},
                    {"components",
                     {{{"type", "Button"},
                       {"onClick", json::array({{{"object", "#menuCamera"},
                                                 {"component", "CameraController"},
                                                 {"handler", handler}}})}}}}};
    };
    // Automatic play is off, so the view stays at 60 until a click. The second clip starts at 35,
    // where the first one ends.
    ctx.loadJson(json{{"objects",
                       {{{"id", "menuCamera"},
                         {"components",
                          {{{"type", "Camera"}, {"fieldOfView", 60}},
                           {{"type", "Animation"},
                            {"playAutomatically", false},
                            {"clips", {zoom("FiledOfView", 60, 35), zoom("FiledOfView 1", 35, 60)}}},
                           {{"type", "CameraController"}}}}},
                        button("bikesButton", "cameraAnimation"),
                        button("backButton", "cameraReverseAnimation")}}});
    ctx.step();
    const CameraController& controller = *ctx.find<CameraController>();
    ASSERT_EQ(controller.anim.get(), ctx.find<Animation>()) << "taken at start-up";
    const Camera& camera = *ctx.find<Camera>();

    ctx.object("bikesButton")->getComponent<Button>()->click();
    EXPECT_TRUE(ctx.find<Animation>()->isPlaying("FiledOfView"));
    // Five frames are 0.5 s, halfway through the clip: 60 - 25 * 0.5 = 47.5.
    ctx.step(5);
    EXPECT_NEAR(camera.fieldOfView, 47.5f, 1e-3f);
    // Eleven frames in total make 1.1 s, just past the clip's end, so the value must hold at the
    // last key.
    ctx.step(6);
    EXPECT_NEAR(camera.fieldOfView, 35, 1e-3f);

    ctx.object("backButton")->getComponent<Button>()->click();
    EXPECT_TRUE(ctx.find<Animation>()->isPlaying("FiledOfView 1"));
    ctx.step(11);
    EXPECT_NEAR(camera.fieldOfView, 60, 1e-3f);
}

TEST(BikeShowcase, TheBikeTurnsTwentyDegreesASecondAboutItsOwnUpAxis) {
    SceneTestContext ctx(tenthSeconds());
    ctx.runtime().clock().setTimeScale(0);  // left paused by the scene before
    ctx.loadJson(
        json{{"objects",
              {{{"id", "bike"}, {"rotation", {0, 0, 30}}, {"components", {{{"type", "BikeRotation"}}}}}}}});
    const Transform& bike = ctx.object("bike")->transform();
    // Copies taken before the first step. The bike is tilted 30 degrees about z, so its own up
    // axis differs from the world's and a turn about the wrong one would move it.
    const Vec3 up = bike.up(), forward = bike.forward();
    ctx.step(10);
    EXPECT_EQ(ctx.runtime().clock().timeScale(), 1.0f) << "start-up sets the time scale to 1";
    EXPECT_NEAR(glm::length(bike.up() - up), 0, 1e-4f) << "it turns about its own up axis";
    // Rounding can push the dot product slightly above 1, where acos gives NaN; the clamp prevents
    // that.
    const float turned = glm::degrees(std::acos(std::clamp(glm::dot(bike.forward(), forward), -1.0f, 1.0f)));
    // The first frame starts it; nine frames of a tenth turn it.
    EXPECT_NEAR(turned, 20.0f * 0.9f, 0.05f);

    ctx.runtime().clock().setTimeScale(0.5f);
    const Vec3 before = bike.forward();
    // The rotation is already running, so all ten frames count: 10 * 0.1 s * 0.5 * 20 degrees = 10
    // degrees.
    ctx.step(10);
    const float slower = glm::degrees(std::acos(std::clamp(glm::dot(bike.forward(), before), -1.0f, 1.0f)));
    EXPECT_NEAR(slower, 10.0f, 0.05f) << "frame time is scaled time";
}

}  // namespace
