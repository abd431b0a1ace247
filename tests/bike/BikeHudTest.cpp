/*
 * Plays scripted touches, keys, stick and tilt into the RideTest scene and checks what reaches the
 * bike, the controls on screen and the mode label. Most tests script an input on InputSystem, run
 * frames with ctx.step() so that it takes effect, then read BikeControl, SteeringWheel or the
 * static Constant flags. The dead-zone test instead calls the wheel's pointer handlers directly,
 * with no frame in between. The last tests use the same scene to right the overturned bike and to
 * check the cones and the boundary walls.
 */
#include "BikeTestScene.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/RideModeSwitch.h"
#include "bike/SteeringWheel.h"
#include "bike/TiltSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// The RideTest scene with its HUD, one fixed step per frame.
class BikeHud : public ::testing::Test {
protected:
    BikeHud() : ctx(setup()) {
        // Constant's values are static and outlive a test, so they are reset before the scene
        // loads and again on teardown. Otherwise a steering mode picked in one test would carry
        // over into the next.
        Constant::restoreInitialValues();
        bike_test::addGeneratedSounds(ctx);
        ctx.load("RideTest");
        input = ctx.runtime().system<InputSystem>();
        bike = ctx.object("Bike1")->getComponent<BikeControl>();
        wheel = ctx.object("HUD")->getComponent<SteeringWheel>();
    }
    ~BikeHud() override { Constant::restoreInitialValues(); }
    // Static because the constructor calls it in its initializer list, before ctx exists.
    static SceneTestContext::Setup setup() {
        SceneTestContext::Setup s;
        s.frameTime = 0.02f;
        return s;
    }
    // Corners 0 and 2 are diagonally opposite, so their mean is the middle of the rectangle, in
    // the coordinates the scripted touches use.
    Vec2 centreOf(const std::string& name) {
        const auto c = ctx.object(name)->getComponent<RectTransform>()->getWorldCorners();
        return (c[0] + c[2]) * 0.5f;
    }
    std::string modeLabel() { return ctx.object("HUD")->getComponent<RideModeSwitch>()->modeText->text; }
    bool pressed(const std::string& name) { return ctx.object(name)->getComponent<Button>()->isPressed(); }
    // The key is down for one frame and up for the next, so a tap costs two frames and two taps in
    // a row count as two presses.
    void tapKey(KeyCode key) {
        input->scriptKey(key, true);
        ctx.step();
        input->scriptKey(key, false);
        ctx.step();
    }

    SceneTestContext ctx;
    InputSystem* input = nullptr;
    BikeControl* bike = nullptr;
    SteeringWheel* wheel = nullptr;
};

TEST_F(BikeHud, AFingerOnTheThrottleHoldsItAndReleasingWritesZeroBack) {
    const Vec2 at = centreOf("ThrottleButton");
    input->scriptTouchDown(0, at);
    ctx.step();
    EXPECT_TRUE(pressed("ThrottleButton"));
    EXPECT_FLOAT_EQ(bike->accelFwd, 1);
    // Twenty more frames are 0.4 s with the finger still down, time enough for the bike to gather
    // speed.
    ctx.step(20);
    EXPECT_GT(bike->speed, 1);
    input->scriptTouchUp(0, at);
    ctx.step();
    EXPECT_FALSE(pressed("ThrottleButton"));
    EXPECT_FLOAT_EQ(bike->accelFwd, 0);
    EXPECT_FLOAT_EQ(bike->accel, 0);
}

TEST_F(BikeHud, KeysPressTheSameButtonsAndShowThemPressed) {
    const struct {
        KeyCode key;
        const char* button;
    } cases[] = {{KeyCode::W, "ThrottleButton"},   {KeyCode::S, "BackButton"},
                 {KeyCode::Space, "OrignalBrake"}, {KeyCode::LeftShift, "BoostButton"},
                 {KeyCode::A, "LeftButton"},       {KeyCode::D, "RightButton"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        input->scriptKey(c.key, true);
        ctx.step(2);
        EXPECT_TRUE(pressed(c.button));
        input->scriptKey(c.key, false);
        ctx.step(2);
        EXPECT_FALSE(pressed(c.button));
    }
    // What the buttons wrote is back at rest.
    EXPECT_EQ(bike->accelFwd, 0);
    EXPECT_EQ(bike->accelBack, 0);
    EXPECT_EQ(bike->steerAmount, 0);
    EXPECT_FALSE(bike->brake);
    EXPECT_FALSE(bike->shift);

    // The checks above read the steering only after release, so this one pins the sign: right is
    // +1.
    input->scriptKey(KeyCode::D, true);
    ctx.step(2);
    EXPECT_EQ(bike->steerAmount, 1);
    input->scriptKey(KeyCode::D, false);
}

TEST_F(BikeHud, ModeKeysSwitchTheSteeringSourceAndTheControlsShown) {
    // The button mode comes last, so the loop leaves the scene in mode 0, which the Alpha4 labels
    // below start from.
    const struct {
        KeyCode key;
        int mode;
        bool buttons, wheelShown, tiltBrake;
        const char* label;
    } cases[] = {{KeyCode::Alpha2, 1, false, true, false, "Steering: wheel"},
                 {KeyCode::Alpha3, 2, false, false, true, "Steering: tilt"},
                 {KeyCode::Alpha1, 0, true, false, false, "Steering: buttons"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        tapKey(c.key);
        EXPECT_EQ(Constant::ControlModeDecider, c.mode);
        EXPECT_EQ(Constant::Simple, c.mode == 0);
        EXPECT_EQ(Constant::Steer, c.mode == 1);
        EXPECT_EQ(Constant::Accel, c.mode == 2);
        // Looking a control up by name doubles as the visibility check: one that the mode hides is
        // not found.
        EXPECT_EQ(ctx.scene().find("LeftButton") != nullptr, c.buttons);
        EXPECT_EQ(ctx.scene().find("SteeringImage") != nullptr, c.wheelShown);
        EXPECT_EQ(ctx.scene().find("Brake") != nullptr, c.tiltBrake);
        EXPECT_EQ(ctx.scene().find("OrignalBrake") != nullptr, !c.tiltBrake);
        EXPECT_EQ(modeLabel(), c.label);
    }
    // Alpha4 flips controlMode between touch and simple. The steering source stays on buttons, and
    // the label gains a suffix while keys ride directly.
    tapKey(KeyCode::Alpha4);
    EXPECT_EQ(bike->controlMode, ControlMode::simple);
    EXPECT_EQ(modeLabel(), "Steering: buttons - keys ride directly");
    tapKey(KeyCode::Alpha4);
    EXPECT_EQ(bike->controlMode, ControlMode::touch);
}

TEST_F(BikeHud, DraggingTheWheelSteersTheBikeAndReleasedItReturnsAt200PerSecond) {
    tapKey(KeyCode::Alpha2);
    const Vec2 c = wheel->centerPoint;
    EXPECT_NEAR(glm::length(c - centreOf("SteeringImage")), 0, 0.5f);
    // The grab is straight above the centre, where the angle is 0; angles are measured from up.
    input->scriptTouchDown(0, c + Vec2(0, 150));
    ctx.step();
    EXPECT_TRUE(wheel->wheelBeingHeld);
    input->scriptTouchMove(0, c + Vec2(150, 0));
    ctx.step();
    EXPECT_NEAR(wheel->wheelAngle, 90, 0.01f);
    // The steering is the wheel angle over its 200 degree stop: 90 / 200 = 0.45.
    EXPECT_NEAR(bike->steerAmount, 0.45f, 1e-4f);
    // Clockwise is a negative rotation about z, so -90 reads back as 270.
    EXPECT_NEAR(ctx.object("SteeringImage")->transform().localEulerAngles().z, 270, 0.01f)
        << "turned clockwise";
    input->scriptTouchUp(0, c + Vec2(150, 0));
    ctx.step();
    EXPECT_FALSE(wheel->wheelBeingHeld);
    ctx.step(10);
    // The release frame already turns the wheel back, so 1 + 10 frames of 0.02 s make 0.22 s: 44
    // degrees off 90 leaves 46.
    EXPECT_NEAR(wheel->wheelAngle, 90 - 200 * 0.22f, 0.01f);
    // At 4 degrees a frame the remaining 46 take 12 frames. Twenty go past that, so the exact 0
    // shows that the wheel stops there instead of swinging through.
    ctx.step(20);
    EXPECT_EQ(wheel->wheelAngle, 0);
}

TEST_F(BikeHud, WheelDeadZoneAndClamp) {
    const Vec2 c = wheel->centerPoint;
    // Builds a pointer event from an offset to the wheel's centre, as the angles depend only on
    // that offset.
    auto at = [&](Vec2 offset) {
        PointerEventData d;
        d.position = c + offset;
        return d;
    };
    wheel->PressEvent(at({0, 100}));
    wheel->DragEvent(at({10, 5}));  // within 20 pixels: no turn, but the reference follows
    EXPECT_EQ(wheel->wheelAngle, 0);
    // The offset (10, 5) is about 11 pixels long and lies atan(10 / 5) = 63.43 degrees from up.
    // Had the reference stayed at 0, the next drag would turn the wheel by that much at once.
    EXPECT_NEAR(wheel->wheelPrevAngle, 63.43f, 0.01f);
    wheel->DragEvent(at({100, 50}));  // the same direction as the reference
    EXPECT_NEAR(wheel->wheelAngle, 0, 1e-3f);

    // Both fields are set by hand to start 10 degrees short of the stop with the reference
    // pointing up.
    wheel->wheelAngle = 190;
    wheel->wheelPrevAngle = 0;
    wheel->DragEvent(at({100, 0}));  // +90 past the stop
    // 190 + 90 = 280 is cut to 200 and the surplus is not stored, which is why the next drag gives
    // 200 - 45 = 155.
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 200);
    wheel->DragEvent(at({100, 100}));  // back by 45 turns back at once
    EXPECT_NEAR(wheel->wheelAngle, 155, 1e-3f);
    wheel->DragEvent(at({-100, -100}));  // on the left half a growing angle turns it back
    // The angle from up has no sign, so (-100, -100) reads 135, which is 90 more than the last 45.
    // On the left half that is subtracted: 155 - 90 = 65.
    EXPECT_NEAR(wheel->wheelAngle, 65, 1e-3f);
    wheel->ReleaseEvent(at({-100, -100}));
    EXPECT_FALSE(wheel->wheelBeingHeld);
    // No frame has run since the release, so the wheel still stands at 65: 65 / 200 = 0.325.
    EXPECT_NEAR(wheel->GetClampedValue(), 0.325f, 1e-5f);
}

TEST_F(BikeHud, InTiltModeTheDeviceUsedLastSteersAndTheLabelSaysWhich) {
    tapKey(KeyCode::Alpha3);
    input->scriptAcceleration({0.3f, 0, -0.95f});
    ctx.step(2);
    // Steering is twice the sideways acceleration: 0.3 gives 0.6.
    EXPECT_NEAR(bike->steerAmount, 0.6f, 1e-4f) << "tilt steers, a gamepad connected or not";
    EXPECT_EQ(modeLabel(), "Steering: tilt");

    input->scriptGamepadAxis(GamepadAxis::LeftX, -0.8f);  // the stick takes over
    ctx.step(3);
    EXPECT_NEAR(bike->steerAmount, -0.8f, 1e-4f);
    EXPECT_EQ(modeLabel(), "Steering: gamepad (tilt mode)");
    input->scriptGamepadAxis(GamepadAxis::LeftX, 0);
    ctx.step(3);
    EXPECT_NEAR(bike->steerAmount, 0, 1e-4f) << "the stick at rest still holds the steering";

    input->scriptAcceleration({0.55f, 0, -0.8f});  // tilting on, stick at rest: the tilt takes over back
    ctx.step(3);
    // The tilt moved from 0.3 to 0.55, enough to take the steering back. Twice 0.55 is 1.1, so
    // tilt steering is not capped at 1.
    EXPECT_NEAR(bike->steerAmount, 1.1f, 1e-4f);
    EXPECT_EQ(modeLabel(), "Steering: tilt");

    input->scriptGamepadButton(GamepadButton::X, true);  // a button takes over as well
    ctx.step(3);
    input->scriptGamepadButton(GamepadButton::X, false);
    ctx.step(2);
    EXPECT_NEAR(bike->steerAmount, 0, 1e-4f);
    EXPECT_EQ(modeLabel(), "Steering: gamepad (tilt mode)");
    // From 0.55 to 0.6 is a change of just 0.05; if the tilt took over here, the steering would
    // read 1.2.
    input->scriptAcceleration({0.6f, 0, -0.8f});  // within the hand-back margin: the gamepad keeps it
    ctx.step(3);
    EXPECT_NEAR(bike->steerAmount, 0, 1e-4f);
}

TEST_F(BikeHud, GRightsTheOverturnedBikeInTheRideTestOrder) {
    ctx.stepSeconds(1);
    auto* body = bike->myRigidbody.get();
    // Lifted 1.2 and rolled by 180 degrees, the bike drops onto its back and has two seconds to
    // come to rest.
    body->teleport(body->position() + Vec3(0, 1.2f, 0), math::fromEuler({0, 0, 180}));
    ctx.stepSeconds(2);
    // The roll may read as just under 180 or as just over -180 once wrapped, so its absolute value
    // is compared.
    ASSERT_NEAR(std::abs(math::deltaAngle(0, bike->transform().eulerAngles().z)), 180, 1);
    tapKey(KeyCode::G);
    ctx.stepSeconds(4);
    EXPECT_NEAR(math::deltaAngle(0, bike->transform().eulerAngles().z), 0, 1);
    EXPECT_FLOAT_EQ(bike->flipRotate, 0);
    EXPECT_TRUE(bike->wheels[0].collider->isGrounded() && bike->wheels[1].collider->isGrounded());
}

TEST_F(BikeHud, LeftAloneForThirtySecondsEveryConeStillStands) {
    std::vector<GameObject*> cones;
    for (GameObject* o : ctx.scene().rootObjects())
        if (o->name() == "Cone") cones.push_back(o);
    ASSERT_EQ(cones.size(), 10u);
    ctx.stepSeconds(30);
    for (GameObject* c : cones) {
        SCOPED_TRACE(c->transform().position().z);
        // The dot product is the cosine of the lean, so 0.99 allows about 8 degrees.
        EXPECT_GT(glm::dot(c->transform().up(), Vec3(0, 1, 0)), 0.99f);
        EXPECT_NEAR(c->transform().position().y, 0, 0.02f) << "on its base, on the street";
    }
}

TEST_F(BikeHud, WallsCloseTheWorldInEveryDirection) {
    auto* physics = ctx.runtime().system<PhysicsSystem>();
    const LayerMask wall = layerBit(ctx.runtime().layerFromName("Wall"));
    // From the street, the dirt field and the far corners, every way out meets a wall.
    const Vec3 from[] = {{0, 1, 0}, {45, 1, 60}, {68, 1, 155}, {-18, 1, -38}, {68, 1, -38}};
    for (const Vec3& p : from)
        for (int deg = 0; deg < 360; deg += 15) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.z) + " heading " + std::to_string(deg));
            // Heading 0 looks along +z and 90 along +x. Steps of 15 degrees give 24 level rays
            // from each point.
            const float r = deg * math::kDeg2Rad;
            EXPECT_TRUE(physics->raycast(p, {std::sin(r), 0, std::cos(r)}, 400, wall, QueryTriggers::Ignore));
        }
}

}  // namespace
