/*
 * Drives a camera that turns with touch drags through scripted finger input and checks both its
 * stored angles and the resulting object rotation. The fixture loads a player and a tilted view,
 * steps once so the component starts, and reads the display size that all drag distances are
 * scaled by. Each drag is spread over several frames because the component sees input only as the
 * scene steps.
 */
#include "level/RotateCameraOnTouch.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

using json = nlohmann::json;

namespace {

class TouchRotation : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.loadJson(json{{"scene", "Turntable"},
                          {"objects",
                           {{{"id", "player"}, {"name", "Player"}},
                            {{"id", "view"},
                             {"rotation", {30, 40, 50}},
                             {"components", {{{"type", "RotateCameraOnTouch"}}}}}}}});
        // Start-up runs in this step: the view's authored rotation of 30, 40, 50 is gone before
        // any test body begins.
        ctx.step();
        const Display& d = *ctx.runtime().system<Display>();
        w = static_cast<float>(d.width);
        h = static_cast<float>(d.height);
    }
    RotateCameraOnTouch& rot() { return *ctx.find<RotateCameraOnTouch>(); }
    InputSystem& input() { return *ctx.runtime().system<InputSystem>(); }
    // A finger goes down at `from`, moves to `to` over a few frames and lifts.
    void drag(Vec2 from, Vec2 to) {
        input().scriptTouchDown(0, from);
        ctx.step();
        for (int k = 1; k <= 3; ++k) {
            // At k = 3 the finger is already at `to`, so lifting it there adds no further
            // movement.
            input().scriptTouchMove(0, from + (to - from) * (k / 3.0f));
            ctx.step();
        }
        input().scriptTouchUp(0, to);
        ctx.step(2);
    }
    // The field names follow the drag axes, not the rotation axes: yAngle holds the pitch and
    // xAngle the yaw.
    void expectRotation(float pitch, float yaw) {
        EXPECT_NEAR(rot().yAngle, pitch, 1e-3f);
        EXPECT_NEAR(rot().xAngle, yaw, 1e-3f);
        const Quat expected = math::fromEuler({pitch, yaw, 0});
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(ctx.object("view")->transform().rotation(), expected)), 1.0f, 1e-5f);
    }

    SceneTestContext ctx;
    float w = 0, h = 0;
};

TEST_F(TouchRotation, StartUpLevelsTheViewAndFindsThePlayer) {
    expectRotation(0, 0);
    EXPECT_EQ(rot().playRot.get(), ctx.object("Player"));
}

TEST_F(TouchRotation, DragsTurnPitchAndYawByTheScreensSize) {
    // A full screen height is worth 90 degrees of pitch and a full width 180 of yaw. Half a width
    // from pitch 180 gives 0 - 90 = -90, wrapped to 270; a full width from yaw 300 gives 480,
    // wrapped to 120.
    const struct {
        const char* what;
        float startPitch, startYaw;
        Vec2 from, to;
        float pitch, yaw;
    } cases[] = {
        {"full height upwards lowers the pitch by 90, wrapped", 0, 0, {100, 0}, {100, 1}, 270, 0},
        {"half height downwards", 0, 0, {100, 1}, {100, 0.5f}, 45, 0},
        {"full width to the right", 0, 0, {0, 0.5f}, {1, 0.5f}, 0, 180},
        {"upside down the yaw turns the other way", 180, 0, {0.25f, 0.5f}, {0.75f, 0.5f}, 180, 270},
        {"at exactly 90 it is not reversed", 90, 10, {0.25f, 0.5f}, {0.75f, 0.5f}, 90, 100},
        {"past 360 wraps once", 0, 300, {0, 0.5f}, {1, 0.5f}, 0, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set while no finger is down, so the next touch takes these as its starting angles.
        rot().yAngle = c.startPitch;
        rot().xAngle = c.startYaw;
        // Positions are fractions of the screen, except the first case's x in pixels.
        const auto px = [&](Vec2 f) { return Vec2(f.x > 1 ? f.x : f.x * w, f.y * h); };
        drag(px(c.from), px(c.to));
        expectRotation(c.pitch, c.yaw);
    }
}

TEST_F(TouchRotation, EachDragGoesOnFromWhereTheLastEnded) {
    drag({0, 0.5f * h}, {0.25f * w, 0.5f * h});
    // Starts a quarter screen away from where the last drag ended. That jump must not count: two
    // quarter widths give 45 + 45 = 90.
    drag({0.5f * w, 0.5f * h}, {0.75f * w, 0.5f * h});
    expectRotation(0, 90);
    EXPECT_EQ(rot().firstpoint, Vec3(0.5f * w, 0.5f * h, 0));
    EXPECT_EQ(rot().secondpoint, Vec3(0.75f * w, 0.5f * h, 0));
    // A finger that stays put turns nothing.
    input().scriptTouchDown(0, {10, 10});
    ctx.step(5);
    expectRotation(0, 90);
}

}  // namespace
