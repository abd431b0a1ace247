/*
 * Tests what the player sees and how tilting steers: the chase camera, the dashboard and the tilt
 * source. The suite names are aliases of one fixture, which loads a scene and gives access to its
 * bike, wheels and camera. A test usually writes bike fields or scripts an input, steps the scene
 * so that the components react, and then reads the result. Where the bike's own update would
 * overwrite the written fields, the bike is disabled first.
 */
#include "BikeTestScene.h"

#include "bike/TiltSource.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace bike_test;

using BikeCameraView = RideFixture;
using BikeDashboard = RideFixture;
using BikeSteeringSource = RideFixture;

TEST_F(BikeCameraView, FieldOfViewWidensWithSpeedFrom60To90) {
    load();
    // The view widens by 1 degree per 10 of speed: 150 gives 60 + 15 = 75. At 450 the sum would be
    // 105, so the upper limit of 90 holds it.
    const struct { float speed, fov; } cases[] = {{0, 60}, {150, 75}, {300, 90}, {450, 90}};
    bike().setEnabled(false);  // holds the speed we write
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        bike().speed = c.speed;
        ctx.step();
        EXPECT_FLOAT_EQ(camera().getComponent<Camera>()->fieldOfView, c.fov);
    }
}

TEST_F(BikeCameraView, AWallBehindTheBikePullsTheCameraInToTheHit) {
    // The wall is 0.2 thick around z = -2.6, so the face towards the bike lies at -2.5.
    const json wall = {{"id", "wall"},
                       {"name", "Wall"},
                       {"layer", "Wall"},
                       {"position", {0, 2, -2.6}},
                       {"components", json::array({{{"type", "BoxCollider"}, {"size", {20, 6, 0.2}}}})}};
    load(json::object(), json::array({0, 0.05, 0}), json::array({0, 0, 0}), json::array({wall}));
    settle();
    // The line of sight starts above the bike at camera height and runs backward along the
    // camera's own view direction. The returned distance along it must lead to where the camera
    // already stands.
    const Vec3 pivot = bike().transform().position() + Vec3(0, camera().height, 0);
    const Vec3 back = camera().transform().rotation() * Vec3(0, 0, -1);
    const float d = camera().AdjustLineOfSight(pivot, back);
    EXPECT_LT(d, camera().distance);
    EXPECT_NEAR(camera().transform().position().z, -2.5f, 0.05f) << "on the wall's near face";
    const Vec3 expected = pivot + back * d;
    EXPECT_NEAR(glm::length(camera().transform().position() - expected), 0, 0.05f);
    // Pulling in shortens the distance only; the pitch stays as configured.
    EXPECT_NEAR(camera().transform().eulerAngles().x, camera().Angle, 0.01f);
}

TEST_F(BikeCameraView, OpenViewKeepsTheFullDistanceAndCSwitchCyclesTheViewpoints) {
    load();
    settle();
    const Vec3 pivot = bike().transform().position() + Vec3(0, camera().height, 0);
    EXPECT_NEAR(glm::length(camera().transform().position() - pivot), camera().distance, 0.05f);

    ASSERT_EQ(camera().cameraSwitchView.size(), 3u);
    auto* input = ctx.runtime().system<InputSystem>();
    // Three viewpoints and the follow view at 0 make a cycle of four.
    const int expected[] = {1, 2, 3, 0, 1};
    for (int e : expected) {
        input->scriptKey(KeyCode::C, true);
        ctx.step();
        // The release needs its own step, or the next press would not count as a new one.
        input->scriptKey(KeyCode::C, false);
        ctx.step();
        EXPECT_EQ(camera().Switch, e);
    }
    // Switch 1 selects the first viewpoint, so the list index is one less than Switch.
    EXPECT_NEAR(glm::length(camera().transform().position() - camera().cameraSwitchView[0]->position()), 0,
                1e-3f);

    camera().cameraSwitchView.clear();
    camera().Switch = 0;
    camera().CameraSwitch();
    EXPECT_EQ(camera().Switch, 0) << "no viewpoints: straight back to the follow view";
}

TEST_F(BikeCameraView, ResetIsLockedOutForTwoSeconds) {
    load();
    settle();
    overturn();
    ASSERT_FLOAT_EQ(bike().flipRotate, 180);
    auto* input = ctx.runtime().system<InputSystem>();
    // The release is scripted without a step of its own, so positions read right after the call
    // belong to the step that saw the press.
    auto pressG = [&] {
        input->scriptKey(KeyCode::G, true);
        ctx.step();
        input->scriptKey(KeyCode::G, false);
    };
    // The body's pose at the next step (the transform shows it interpolated, a step behind).
    auto roll = [&] { return std::abs(math::deltaAngle(0, math::toEuler(body().nextRotation()).z)); };
    const float x0 = bike().transform().position().x;
    pressG();
    const float x1 = bike().transform().position().x;
    // A reset also moves the bike 2 along x, which makes it easy to tell whether a press was
    // accepted.
    EXPECT_NEAR(x1 - x0, 2, 0.1f);
    // The lock is set to 2 and already counts down one frame of 0.02 in the same step.
    EXPECT_NEAR(camera().restTime, 2.0f - 0.02f, 1e-4f);
    EXPECT_LT(roll(), 1) << "upright at once";
    ctx.step(10);
    pressG();
    EXPECT_NEAR(bike().transform().position().x, x1, 0.1f) << "second press within 2 s";
    ctx.stepSeconds(2);
    EXPECT_EQ(camera().restTime, 0);
    EXPECT_LT(roll(), 1);
    EXPECT_FLOAT_EQ(bike().flipRotate, 0);
    overturn();
    const float x2 = bike().transform().position().x;
    pressG();
    EXPECT_NEAR(bike().transform().position().x - x2, 2, 0.1f);
    EXPECT_LT(roll(), 1) << "a reset after the lock-out rights it again";
}

TEST_F(BikeCameraView, GRightsAnOverturnedBikeWhicheverHookRunsFirst) {
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "camera before the bike" : "bike before the camera");
        // Must be set before load(), which builds the scene in that order.
        cameraFirst = first;
        load();
        settle();
        overturn();
        ASSERT_NEAR(std::abs(math::deltaAngle(0, bike().transform().eulerAngles().z)), 180, 1);
        auto* input = ctx.runtime().system<InputSystem>();
        input->scriptKey(KeyCode::G, true);
        ctx.step();
        input->scriptKey(KeyCode::G, false);
        ctx.stepSeconds(4);  // up, down and settled on its wheels
        EXPECT_NEAR(math::deltaAngle(0, bike().transform().eulerAngles().z), 0, 1);
        EXPECT_FLOAT_EQ(bike().flipRotate, 0);
        EXPECT_TRUE(front().isGrounded() && rear().isGrounded());
    }
}

TEST_F(BikeDashboard, GearTextNeedleAndBoostBar) {
    load();
    bike().setEnabled(false);
    const Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, white = Color::white();
    // An automatic box shows N up to and including speed 1, whatever the gear. A manual one goes
    // by NeutralGear alone, so gear 3 shows at a standstill. The speed text drops the fraction:
    // 0.5 reads 0.
    const struct {
        bool automatic, neutral;
        int gear;
        float speed;
        const char* text;
        Color color;
    } cases[] = {
        {true, false, 0, 0, "N", white}, {true, false, 1, 0.5f, "N", white},
        {true, false, 4, 1, "N", white}, {true, false, 2, 20, "2", green},
        {true, false, 0, 20, "R", red},  {false, true, 0, 20, "N", white},
        {false, false, 0, 0, "R", red},  {false, false, 3, 0, "3", green},
    };
    auto* gear = ctx.object("gear")->getComponent<Text>();
    auto* speed = ctx.object("speed")->getComponent<Text>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " gear " + std::to_string(c.gear) + " speed " +
                     std::to_string(c.speed));
        bike().bikeSetting.automaticGear = c.automatic;
        bike().NeutralGear = c.neutral;
        bike().currentGear = c.gear;
        bike().speed = c.speed;
        ctx.step();
        EXPECT_EQ(gear->text, c.text);
        EXPECT_EQ(gear->color, c.color);
        EXPECT_EQ(speed->text, std::to_string(static_cast<int>(c.speed)));
    }

    // The angle is rpm / 20 - 175, held between -180 and 90. So 5200 gives 260 - 175 = 85, 9000
    // would give 275 and stops at 90, and -200 would give -185 and stops at -180.
    const struct { float rpm, angle; } needles[] = {{0, -175}, {5200, 85}, {9000, 90}, {-200, -180}};
    Transform& needle = ctx.object("needle")->transform();
    for (const auto& n : needles) {
        SCOPED_TRACE(n.rpm);
        bike().motorRPM = n.rpm;
        ctx.step();
        EXPECT_FLOAT_EQ(camera().thisAngle, n.angle);
        // Compared as an angle difference, because the transform may report the same direction a
        // full turn away.
        EXPECT_NEAR(math::deltaAngle(needle.localEulerAngles().z, -n.angle), 0, 1e-3f);
    }
    bike().powerShift = 40;
    ctx.step();
    EXPECT_FLOAT_EQ(ctx.object("bar")->transform().localScale().x, 0.4f);
}

TEST_F(BikeSteeringSource, TiltWritesTheSteeringTargetScaledAndCalibrated) {
    load();
    Constant::Accel = true;
    auto* input = ctx.runtime().system<InputSystem>();
    input->scriptAcceleration({0.7f, 0, -0.7f});
    ctx.step(2);
    EXPECT_NEAR(bike().steerAmount, 1.4f, 1e-5f) << "sensitivity 2 doubles the tilt, unclamped";

    auto* tilt = ctx.object("Camera")->getComponent<TiltSource>();
    tilt->Calibrate();
    ctx.step();
    EXPECT_NEAR(bike().steerAmount, 0, 1e-5f) << "the way it is held now is level";
    EXPECT_NE(ctx.prefs().getString("TiltCalibration"), "");
    // Measured from the calibrated 0.7 and doubled: (0.2 - 0.7) x 2 = -1.0.
    input->scriptAcceleration({0.2f, 0, -0.9f});
    ctx.step(2);
    EXPECT_NEAR(bike().steerAmount, -1.0f, 1e-5f);
}

TEST_F(BikeSteeringSource, TiltSettingsAreStoredAndTheirStockValuesChangeNothing) {
    load();
    auto* input = ctx.runtime().system<InputSystem>();
    auto* tilt = ctx.object("Camera")->getComponent<TiltSource>();
    input->scriptAcceleration({0.3f, 0, -0.95f});
    ctx.step(2);
    EXPECT_FLOAT_EQ(tilt->sideways(), 0.3f);
    tilt->SetDeadZone(0.1f);
    tilt->SetSensitivity(1.5f);
    EXPECT_NEAR(tilt->sideways(), 0.3f, 1e-5f);  // (0.3 - 0.1) x 1.5
    input->scriptAcceleration({-0.05f, 0, -1});
    ctx.step(2);
    EXPECT_FLOAT_EQ(tilt->sideways(), 0) << "inside the dead zone";
    load();  // a new scene's tilt source reads the stored settings
    tilt = ctx.object("Camera")->getComponent<TiltSource>();
    EXPECT_FLOAT_EQ(tilt->sensitivityScale, 1.5f);
    EXPECT_FLOAT_EQ(tilt->deadZone, 0.1f);
}

TEST_F(BikeSteeringSource, NoTargetMeansNoSteeringCopy) {
    load();
    Constant::Accel = true;
    ctx.runtime().system<InputSystem>()->scriptAcceleration({0.5f, 0, -0.8f});
    // With a target the tilt would have written 0.5 x 2 = 1.0 over the 0.1 set here.
    camera().target.reset();
    bike().steerAmount = 0.1f;
    ctx.step(2);
    EXPECT_FLOAT_EQ(bike().steerAmount, 0.1f);
}
