/*
 * Drives the input system with scripted keys, sticks, touches and sensor values, and checks what
 * game code would read. A test scripts a change, steps the context and then queries, since a step
 * is what turns the scripted state into that frame's presses, releases and phases. Frames last
 * 0.02 seconds here, and the expected axis and tilt values are worked out from that. The last test
 * calls a static conversion directly and needs no context.
 */
#include "platform/input/InputSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

struct InputFixture : ::testing::Test {
    SceneTestContext ctx{SceneTestContext::Setup{{}, {}, 0.02f}};
    InputSystem& input = *ctx.runtime().system<InputSystem>();
    void SetUp() override { ctx.loadJson(std::string(R"({"objects": []})")); }
};

}  // namespace

TEST_F(InputFixture, KeysArePressedHeldAndReleasedOnTheRightFrames) {
    input.scriptKey(KeyCode::PageUp, true);
    ctx.step();
    EXPECT_TRUE(input.getKeyDown(KeyCode::PageUp));
    // The key can be asked for by name or by code, with the same answer.
    EXPECT_TRUE(input.getKey("page up"));
    ctx.step();
    EXPECT_FALSE(input.getKeyDown(KeyCode::PageUp)) << "pressed only on its first frame";
    EXPECT_TRUE(input.getKey(KeyCode::PageUp));
    input.scriptKey(KeyCode::PageUp, false);
    ctx.step();
    EXPECT_TRUE(input.getKeyUp("page up"));
    EXPECT_FALSE(input.getKey(KeyCode::PageUp));
    ctx.step();
    EXPECT_FALSE(input.getKeyUp(KeyCode::PageUp));

    // Down and up within one frame still reads as pressed and released that frame.
    input.scriptKey(KeyCode::Escape, true);
    input.scriptKey(KeyCode::Escape, false);
    ctx.step();
    EXPECT_TRUE(input.backPressed());
    EXPECT_TRUE(input.getKeyUp(KeyCode::Escape));
    EXPECT_FALSE(input.getKey(KeyCode::Escape));

    // Capturing starts just before the two queries, so the single error belongs to them.
    LogCapture log;
    EXPECT_FALSE(input.getKey("no such key"));
    EXPECT_FALSE(input.getKey("no such key"));
    EXPECT_EQ(log.errors().size(), 1u) << "an unknown name is reported once";
}

TEST_F(InputFixture, AxesSmoothKeysAndTakeTheStick) {
    input.scriptKey(KeyCode::D, true);
    ctx.step();  // the frame that sees the key
    EXPECT_EQ(input.getAxisRaw("Horizontal"), 1.0f);
    ctx.step(5);  // 3 units per second at 0.02 s frames
    // Six frames have run, but the expected value holds five steps of 3 * 0.02 = 0.06: the frame
    // that first sees the key adds nothing yet.
    EXPECT_NEAR(input.getAxis("Horizontal"), 5 * 0.06f, 1e-4f);
    ctx.step(20);
    // Twenty more steps would bring the sum to 1.5, so this exact 1 shows the clamp.
    EXPECT_EQ(input.getAxis("Horizontal"), 1.0f);

    // Reversing snaps through zero instead of gliding back.
    input.scriptKey(KeyCode::D, false);
    input.scriptKey(KeyCode::LeftArrow, true);
    ctx.step();
    EXPECT_NEAR(input.getAxis("Horizontal"), -0.06f, 1e-4f) << "from 1 straight to 0, then one step";
    input.scriptKey(KeyCode::LeftArrow, false);
    // The value must come to rest at exactly 0 without swinging past it, which is why equality is
    // checked after far more frames than needed.
    ctx.step(30);
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);

    // The stick beyond its dead zone wins over idle keys; up is positive.
    input.scriptGamepadAxis(GamepadAxis::LeftY, 1.0f);
    ctx.step();
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    input.scriptGamepadAxis(GamepadAxis::LeftY, 0.1f);
    ctx.step();
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.0f) << "inside the dead zone";
    // An unknown axis reads as zero.
    EXPECT_EQ(input.getAxis("NoSuchAxis"), 0.0f);
}

TEST_F(InputFixture, JumpFromSpaceOrGamepadA) {
    input.scriptKey(KeyCode::Space, true);
    ctx.step();
    EXPECT_TRUE(input.getButtonDown("Jump"));
    // The button goes down in the same frame in which the key goes up. The two sources are
    // combined, so Jump stays held with no release between them; it is released when the last
    // source lets go.
    input.scriptGamepadButton(GamepadButton::A, true);
    input.scriptKey(KeyCode::Space, false);
    ctx.step();
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_FALSE(input.getButtonUp("Jump")) << "still held on the gamepad";
    input.scriptGamepadButton(GamepadButton::A, false);
    ctx.step();
    EXPECT_TRUE(input.getButtonUp("Jump"));
    EXPECT_FALSE(input.getButton("Jump"));
}

TEST_F(InputFixture, TouchesGoThroughTheirPhases) {
    input.scriptTouchDown(0, {100, 100});
    input.scriptTouchDown(1, {500, 300});
    ctx.step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].phase, Touch::Phase::Began);
    EXPECT_EQ(input.touches()[1].fingerId, 1);
    input.scriptTouchMove(0, {120, 90});
    ctx.step();
    EXPECT_EQ(input.touches()[0].phase, Touch::Phase::Moved);
    // The delta is the new position minus the old one: (120 - 100, 90 - 100).
    EXPECT_EQ(input.touches()[0].deltaPosition, Vec2(20, -10));
    EXPECT_EQ(input.touches()[1].phase, Touch::Phase::Stationary);
    input.scriptTouchUp(0, {120, 90});
    ctx.step();
    EXPECT_EQ(input.touches()[0].phase, Touch::Phase::Ended);
    // An ended touch stays listed for the frame of its release and is gone in the next, so the
    // other finger moves to index 0.
    ctx.step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].fingerId, 1);

    // A tap that begins and ends within one frame is still seen by the UI's event list.
    input.scriptTouchDown(0, {10, 10});
    input.scriptTouchUp(0, {10, 10});
    ctx.step();
    // Finger 1 is still down but did not move, so it adds nothing to the list.
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[0].kind, PointerInput::Kind::Down);
    EXPECT_EQ(input.pointerEvents()[1].kind, PointerInput::Kind::Up);
}

TEST_F(InputFixture, VirtualTiltFollowsTheKeysWithoutASensor) {
    EXPECT_FALSE(input.hasAccelerometer());
    ctx.step();
    EXPECT_NEAR(input.acceleration().x, 0, 1e-6f);
    input.scriptKey(KeyCode::RightArrow, true);
    ctx.step(30);  // 0.6 s at 120 degrees per second reaches the 30 degree limit
    // At the 30 degree limit gravity splits into sin 30 = 0.5 along x and -cos 30 = -0.866 along
    // z.
    EXPECT_NEAR(input.acceleration().x, 0.5f, 1e-4f);
    EXPECT_NEAR(input.acceleration().z, -0.8660f, 1e-4f);

    // The right arrow is still held, so the check also shows that the keys no longer have a say.
    input.scriptAcceleration({-0.3f, 0, -0.9f});
    ctx.step(3);
    EXPECT_TRUE(input.hasAccelerometer());
    EXPECT_FLOAT_EQ(input.acceleration().x, -0.3f) << "a sensor replaces the virtual device";
}

TEST(InputAcceleration, SensorAxesFollowTheDisplayRotation) {
    // Held upright in each orientation, the sensor's reaction to gravity points up the screen: the
    // result is always gravity along the screen's -y.
    const float g = 9.80665f;
    struct Case {
        int rotation;
        Vec3 device;
        Vec3 screen;
    };
    // The result is divided by g and negated, since a resting sensor reports the push against
    // gravity. At 90 the device's +x points up the screen, so (g, 0, 0) becomes (0, -1, 0). The
    // last case lies flat, where gravity runs along -z.
    const Case cases[] = {
        {0, {0, g, 0}, {0, -1, 0}},    {90, {g, 0, 0}, {0, -1, 0}}, {180, {0, -g, 0}, {0, -1, 0}},
        {270, {-g, 0, 0}, {0, -1, 0}}, {0, {0, 0, g}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const Vec3 s = InputSystem::screenAcceleration(c.device, c.rotation);
        EXPECT_NEAR(s.x, c.screen.x, 1e-5f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-5f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-5f);
    }
}
