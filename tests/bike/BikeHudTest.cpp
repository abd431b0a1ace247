#include "BikeTestScene.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/SteeringWheel.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// The RideTest scene with its HUD, one fixed step per frame.
class BikeHud : public ::testing::Test {
protected:
    BikeHud() : ctx(setup()) {
        Constant::restoreInitialValues();
        bike_test::addGeneratedSounds(ctx);
        ctx.load("RideTest");
        input = ctx.runtime().system<InputSystem>();
        bike = ctx.object("Bike1")->getComponent<BikeControl>();
        wheel = ctx.object("HUD")->getComponent<SteeringWheel>();
    }
    ~BikeHud() override { Constant::restoreInitialValues(); }
    static SceneTestContext::Setup setup() {
        SceneTestContext::Setup s;
        s.frameTime = 0.02f;
        return s;
    }
    Vec2 centreOf(const std::string& name) {
        const auto c = ctx.object(name)->getComponent<RectTransform>()->getWorldCorners();
        return (c[0] + c[2]) * 0.5f;
    }
    bool pressed(const std::string& name) { return ctx.object(name)->getComponent<Button>()->isPressed(); }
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

    input->scriptKey(KeyCode::D, true);
    ctx.step(2);
    EXPECT_EQ(bike->steerAmount, 1);
    input->scriptKey(KeyCode::D, false);
}

TEST_F(BikeHud, ModeKeysSwitchTheSteeringSourceAndTheControlsShown) {
    const struct {
        KeyCode key;
        int mode;
        bool buttons, wheelShown, tiltBrake;
    } cases[] = {{KeyCode::Alpha2, 1, false, true, false},
                 {KeyCode::Alpha3, 2, false, false, true},
                 {KeyCode::Alpha1, 0, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        tapKey(c.key);
        EXPECT_EQ(Constant::ControlModeDecider, c.mode);
        EXPECT_EQ(Constant::Simple, c.mode == 0);
        EXPECT_EQ(Constant::Steer, c.mode == 1);
        EXPECT_EQ(Constant::Accel, c.mode == 2);
        EXPECT_EQ(ctx.scene().find("LeftButton") != nullptr, c.buttons);
        EXPECT_EQ(ctx.scene().find("SteeringImage") != nullptr, c.wheelShown);
        EXPECT_EQ(ctx.scene().find("Brake") != nullptr, c.tiltBrake);
        EXPECT_EQ(ctx.scene().find("OrignalBrake") != nullptr, !c.tiltBrake);
    }
    tapKey(KeyCode::Alpha4);
    EXPECT_EQ(bike->controlMode, ControlMode::simple);
    tapKey(KeyCode::Alpha4);
    EXPECT_EQ(bike->controlMode, ControlMode::touch);
}

TEST_F(BikeHud, DraggingTheWheelSteersTheBikeAndReleasedItReturnsAt200PerSecond) {
    tapKey(KeyCode::Alpha2);
    const Vec2 c = wheel->centerPoint;
    EXPECT_NEAR(glm::length(c - centreOf("SteeringImage")), 0, 0.5f);
    input->scriptTouchDown(0, c + Vec2(0, 150));
    ctx.step();
    EXPECT_TRUE(wheel->wheelBeingHeld);
    input->scriptTouchMove(0, c + Vec2(150, 0));
    ctx.step();
    EXPECT_NEAR(wheel->wheelAngle, 90, 0.01f);
    EXPECT_NEAR(bike->steerAmount, 0.45f, 1e-4f);
    EXPECT_NEAR(ctx.object("SteeringImage")->transform().localEulerAngles().z, 270, 0.01f)
        << "turned clockwise";
    input->scriptTouchUp(0, c + Vec2(150, 0));
    ctx.step();
    EXPECT_FALSE(wheel->wheelBeingHeld);
    ctx.step(10);
    EXPECT_NEAR(wheel->wheelAngle, 90 - 200 * 0.22f, 0.01f);
    ctx.step(20);
    EXPECT_EQ(wheel->wheelAngle, 0);
}

TEST_F(BikeHud, WheelDeadZoneAndClamp) {
    const Vec2 c = wheel->centerPoint;
    auto at = [&](Vec2 offset) {
        PointerEventData d;
        d.position = c + offset;
        return d;
    };
    wheel->PressEvent(at({0, 100}));
    wheel->DragEvent(at({10, 5}));  // within 20 pixels: no turn, but the reference follows
    EXPECT_EQ(wheel->wheelAngle, 0);
    EXPECT_NEAR(wheel->wheelPrevAngle, 63.43f, 0.01f);
    wheel->DragEvent(at({100, 50}));  // the same direction as the reference
    EXPECT_NEAR(wheel->wheelAngle, 0, 1e-3f);

    wheel->wheelAngle = 190;
    wheel->wheelPrevAngle = 0;
    wheel->DragEvent(at({100, 0}));  // +90 past the stop
    EXPECT_FLOAT_EQ(wheel->wheelAngle, 200);
    wheel->DragEvent(at({100, 100}));  // back by 45 turns back at once
    EXPECT_NEAR(wheel->wheelAngle, 155, 1e-3f);
    wheel->DragEvent(at({-100, -100}));  // on the left half a growing angle turns it back
    EXPECT_NEAR(wheel->wheelAngle, 65, 1e-3f);
    wheel->ReleaseEvent(at({-100, -100}));
    EXPECT_FALSE(wheel->wheelBeingHeld);
    EXPECT_NEAR(wheel->GetClampedValue(), 0.325f, 1e-5f);
}

}  // namespace
