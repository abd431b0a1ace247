/*
 * Drives a bike through the physics step by step and checks its gearbox, drive and boost, wheel
 * contact, inputs, crash handling and return after a fall. A test loads a scene, usually lets the
 * bike settle on its wheels, writes the control fields or a fixed gear and speed, and steps.
 * Several expected values follow from the bike handling its two wheels one after the other within
 * a step: a rule applied per wheel acts twice, and the rear wheel, handled last, has the final say
 * on shared state. Numbers per second are turned into numbers per step with a step of 0.02 s.
 */
#include "BikeTestScene.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

#include <cmath>
#include <vector>

using namespace bike_test;

using BikeGearbox = RideFixture;
using BikePhysics = RideFixture;
using BikeInputs = RideFixture;

TEST_F(BikeGearbox, FromRestFirstGearAtOnceThenUpShiftsAboveFourThousandAtMostOncePerSecond) {
    load();
    settle();
    ASSERT_EQ(bike().currentGear, 0);
    bike().accelFwd = 1;
    ctx.step();
    EXPECT_EQ(bike().currentGear, 1);

    // One recorded up-shift. The move from gear 0 into first is not among them, since it happens
    // at once and without the revolution, speed and delay conditions.
    struct Shift {
        float time, rpmBefore, speedBefore;
    };
    std::vector<Shift> shifts;
    float lastRpm = bike().motorRPM;
    int gear = bike().currentGear;
    for (int i = 0; i < 600; ++i) {
        ctx.step();
        if (bike().currentGear != gear) {
            EXPECT_EQ(bike().currentGear, gear + 1) << "only up-shifts while the throttle is held";
            // The step's speed is measured first; its revolutions are those of the step before.
            shifts.push_back({ctx.runtime().clock().timeSinceLevelLoad(), lastRpm, bike().speed});
            gear = bike().currentGear;
        }
        // Stored after the comparison, so at the next shift it still holds the revolutions from
        // the step before.
        lastRpm = bike().motorRPM;
    }
    ASSERT_GE(shifts.size(), 2u);
    EXPECT_GE(gear, 4);
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        SCOPED_TRACE("shift " + std::to_string(i));
        EXPECT_GT(shifts[i].rpmBefore, 4000);
        EXPECT_GT(shifts[i].speedBefore, 10);
        if (i > 0) {
            // The small margin allows for rounding in the float clock.
            EXPECT_GE(shifts[i].time - shifts[i - 1].time, 1.0f - 1e-3f);
        }
    }
}

TEST_F(BikeGearbox, BackBelowSpeedOneEntersReverseFlipsTheInputAndDrivesBackward) {
    load();
    settle();
    // Starts in first gear so that the change into reverse is seen to happen within one step.
    bike().currentGear = 1;
    bike().accelBack = -1;
    ctx.step();
    EXPECT_EQ(bike().currentGear, 0);
    EXPECT_TRUE(bike().Backward);
    EXPECT_FLOAT_EQ(bike().accel, 1) << "pulling back drives in reverse";
    ctx.stepSeconds(0.6f);
    EXPECT_EQ(bike().currentGear, 0);
    // Speed stays positive while rolling backward; the direction shows in the sign of the wheel's
    // rpm and torque.
    EXPECT_GT(bike().speed, 1);
    EXPECT_LT(rear().rpm(), 0) << "the rear wheel rolls backward";
    EXPECT_LT(rear().motorTorque, 0);
}

// Neutral and reverse share gear 0 and differ only in NeutralGear. The way down is therefore first
// gear, neutral, reverse, and the way up from neutral leads to first.
TEST_F(BikeGearbox, ManualBoxStepsReverseNeutralFirstAndBackWithTheShiftDelays) {
    bikeTemplate = "Bike3";  // the manual one
    LogCapture log;
    load();
    ASSERT_TRUE(log.errors().empty());
    ASSERT_FALSE(bike().bikeSetting.automaticGear);
    ASSERT_TRUE(bike().NeutralGear);
    const float t0 = ctx.runtime().clock().timeSinceLevelLoad();
    bike().ShiftUp();
    EXPECT_EQ(bike().currentGear, 1);
    EXPECT_FALSE(bike().NeutralGear);
    // Holds the moment from which the next shift is accepted, not a duration.
    EXPECT_FLOAT_EQ(bike().shiftDelay, t0 + 1.0f);
    bike().ShiftDown();  // refused: within a second of the up-shift
    EXPECT_EQ(bike().currentGear, 1);
    ctx.stepSeconds(1.02f);
    bike().ShiftDown();
    EXPECT_EQ(bike().currentGear, 0);
    EXPECT_TRUE(bike().NeutralGear);
    EXPECT_FLOAT_EQ(bike().shiftTime, 2.0f);
    // After a down-shift 0.12 s is enough for the next one, while an up-shift blocks for a full
    // second.
    ctx.stepSeconds(0.12f);
    bike().ShiftDown();
    EXPECT_EQ(bike().currentGear, 0);
    EXPECT_FALSE(bike().NeutralGear) << "reverse below neutral";
}

TEST_F(BikePhysics, DriveIsCutAtTheSpeedLimitsWithABrakeOf2000) {
    struct Case {
        int gear;
        float speed;
        bool driven;
    } cases[] = {{3, 219, true}, {3, 221, false}, {0, 59, true}, {0, 61, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gear " + std::to_string(c.gear) + " speed " + std::to_string(c.speed));
        load();
        settle();
        holdGear(c.gear);
        bike().accelFwd = 1;
        bike().wantedRPM = 5500;
        bike().Backward = false;  // keeps the input as it is in reverse
        // Reverse needs a negative speed here, though the limit applies to its size.
        setSpeed(c.gear == 0 ? -c.speed : c.speed);
        ctx.step();
        if (c.driven) {
            EXPECT_NE(rear().motorTorque, 0);
        } else {
            EXPECT_EQ(rear().motorTorque, 0);
            EXPECT_EQ(rear().brakeTorque, 2000);
        }
    }
}

TEST_F(BikePhysics, RevolutionsAbove5500DropTo5200AndTheLastBandServesTheTop) {
    load();
    settle();
    bike().motorRPM = 5800;  // 0.95 x 5800 alone passes 5500
    ctx.step();
    EXPECT_FLOAT_EQ(bike().motorRPM, 5200);

    // A band covers 250 revolutions: 249 falls in entry 0, 250 in entry 1 and 2000 in entry 8. The
    // last entry, 21, starts at 5250 and also serves 9000, whose division would give 36. Negative
    // revolutions use entry 0.
    const struct {
        float rpm, efficiency;
    } bands[] = {{-10, 0.6f},  {0, 0.6f},    {249, 0.6f},   {250, 0.65f}, {2000, 1.0f},
                 {5200, 0.1f}, {5249, 0.1f}, {5250, 0.05f}, {9000, 0.05f}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.rpm);
        EXPECT_FLOAT_EQ(bike().efficiencyAt(b.rpm), b.efficiency);
    }
}

TEST_F(BikePhysics, SlipStartsAtZeroAndApproachesOneTwoPercentPerWheelPerStep) {
    load();
    // No settling first, because those steps would already raise the slip. Each wheel closes 2% of
    // the gap to 1, so after one step it is 1 - 0.98 x 0.98 = 0.0396. Stiffness is divided by it,
    // which makes the tyres about 25 times stiffer at the start.
    ctx.step();
    EXPECT_NEAR(bike().slip, 0.0396f, 1e-5f);
    EXPECT_NEAR(rear().forwardFriction.stiffness, bike().bikeSetting.stiffness / 0.0396f, 1e-2f);
    EXPECT_NEAR(rear().sidewaysFriction.stiffness, bike().bikeSetting.stiffness / 0.0396f, 1e-2f);
    ctx.step(200);
    EXPECT_NEAR(bike().slip, 1.0f, 1e-3f);
    EXPECT_NEAR(rear().forwardFriction.stiffness, bike().bikeSetting.stiffness, 1e-2f);
}

// Per wheel, boosting drains 0.2 and recovery adds 0.1, so a full step takes 50 to 49.6 or to
// 50.2. A disarmed boost at 30 is refilled to 30.1 and armed by the first wheel, then drained to
// 29.9 by the second. At 10 the reserve is still too low to arm again.
TEST_F(BikePhysics, BoostArmsDrainsDisarmsAndRefillsOnlyAboveFiftyInGearTwoAndUp) {
    struct Case {
        const char* name;
        float speed;
        int gear;
        bool armed;
        float reserve;
        bool boosting;
        float reserveAfter;
        bool armedAfter;
        bool boostTorque;  // the step ends on shiftPower rather than bikePower
    } cases[] = {
        {"boosting drains 10 per second, twice a step", 80, 3, true, 50, true, 49.6f, true, true},
        {"speed 50 is not enough", 49.9f, 3, true, 50, false, 50.2f, true, false},
        {"gear 1 is not enough", 80, 1, true, 50, false, 50.2f, true, false},
        {"disarmed refills", 80, 3, false, 10, false, 10.2f, false, false},
        {"armed by the first wheel, boosting on the second", 80, 3, false, 30, true, 29.9f, true, true},
        // The first wheel drains the last 0.1, the second finds 0 and disarms; nothing refills yet.
        {"an empty reserve disarms", 80, 3, true, 0.1f, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        settle();
        holdGear(c.gear);
        bike().shift = true;
        bike().shifmotor = c.armed;
        bike().powerShift = c.reserve;
        setSpeed(c.speed);
        ctx.step();
        EXPECT_EQ(bike().shifting, c.boosting);
        EXPECT_NEAR(bike().powerShift, c.reserveAfter, 1e-4f);
        EXPECT_EQ(bike().shifmotor, c.armedAfter);
        EXPECT_FLOAT_EQ(bike().curTorque,
                        c.boostTorque ? bike().bikeSetting.shiftPower : bike().bikeSetting.bikePower);
    }
}

TEST_F(BikePhysics, BothWheelsInTheAirAddTheDownwardForceTwiceAndDropAngularDrag) {
    load(json::object(), json::array({0, 30, 0}));
    ctx.step(3);
    ASSERT_FALSE(front().isGrounded());
    ASSERT_FALSE(rear().isGrounded());
    const float before = body().velocity().y;
    ctx.step();
    // Gravity plus 10000 of force from each airborne wheel, divided by the mass and multiplied by
    // the step of 0.02 s.
    const float expected = -(9.81f + 2 * 10000 / body().mass()) * 0.02f;
    EXPECT_NEAR(body().velocity().y - before, expected, std::abs(expected) * 0.03f);
    EXPECT_FLOAT_EQ(body().angularDrag(), 1);
    EXPECT_EQ(body().centerOfMass(), Vec3(0, 0.2f, 0));
    EXPECT_FALSE(bike().grounded);
    const auto& w = bike().wheels[1];
    // A wheel without contact hangs down by the full suspension distance.
    EXPECT_FLOAT_EQ(w.axle->localPosition().y, w.startPos.y - bike().bikeWheels.setting.Distance);
}

TEST_F(BikePhysics, FrontWheelOnTheGroundDuringAWheelieCountsAsAirborne) {
    load();
    settle();
    ASSERT_TRUE(front().isGrounded());
    // A wheelie above 0 lets the front wheel droop as if in the air, although its collider still
    // reports contact.
    bike().Wheelie = 5;
    ctx.step();
    const auto& f = bike().wheels[0];
    EXPECT_FLOAT_EQ(f.axle->localPosition().y, f.startPos.y - bike().bikeWheels.setting.Distance);
    EXPECT_TRUE(bike().grounded) << "the rear wheel, processed last, is down";
    // Stays at the grounded value of 10 rather than the airborne 1, as the rear wheel is handled
    // last.
    EXPECT_FLOAT_EQ(body().angularDrag(), 10);
}

TEST_F(BikePhysics, RollPastNinetyIsHeldUpsideDownAt180) {
    // Starts 6 above the street, so the roll is changed by the flip rule and not by touching the
    // ground.
    load(json::object(), json::array({0, 6, 0}), json::array({0, 0, 120}));
    ctx.step(5);
    EXPECT_FLOAT_EQ(bike().flipRotate, 180);
    EXPECT_NEAR(bike().transform().eulerAngles().z, 180, 1.0f);
}

TEST_F(BikePhysics, InactiveControlIgnoresTheTouchFieldsAndCoastsOnBrake3000) {
    load({{"activeControl", false}});
    settle();
    bike().accelFwd = 1;
    bike().steerAmount = 1;
    bike().brake = true;
    bike().shift = true;
    // One step is enough to clear the brake and shift flags themselves, not just to ignore them.
    ctx.step();
    EXPECT_EQ(bike().accel, 0);
    EXPECT_EQ(bike().steer, 0);
    EXPECT_FALSE(bike().brake);
    EXPECT_FALSE(bike().shift);
    EXPECT_EQ(front().brakeTorque, 3000);
    EXPECT_EQ(rear().brakeTorque, 3000);
}

TEST_F(BikePhysics, DirtRunsTheWheelParticlesAboveSpeedFiveAndAirborneStopsThem) {
    // This far along z the bike stands on the dirt surface, which uses the second hitGround entry.
    load(json::object(), json::array({0, 0.05, 400}));
    settle();
    holdGear(2);
    setSpeed(20);
    ctx.step();
    GameObject* p = bike().Particle[1].get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name(), "WheelParticle");
    EXPECT_EQ(p->parentObject(), &bike().gameObject());
    auto* ps = p->getComponent<ParticleSystem>();
    auto* source = p->getComponent<AudioSource>();
    ASSERT_TRUE(ps && source);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_EQ(ps->startColor, bike().bikeSetting.hitGround[1].brakeColor);
    EXPECT_FALSE(bike().Particle[2]);
    // Lifting the front stops its particles, but the particle object stays in its slot.
    bike().Wheelie = 5;  // lifts the front
    ctx.step();
    ASSERT_TRUE(bike().Particle[0]);
    EXPECT_FALSE(bike().Particle[0]->getComponent<ParticleSystem>()->isPlaying());
}

TEST_F(BikeInputs, TouchAndSimpleInputsFollowTheirOwnRules) {
    struct Case {
        const char* name;
        int mode;
        float fwd, back, steerTarget;
        float accel, steer;
    } cases[] = {
        {"throttle wins over back", 2, 0.8f, -1, 0, 0.8f, 0},
        {"back alone", 2, 0, -0.5f, 0, -0.5f, 0},
        {"touch steering moves 0.07 a step", 2, 0, 0, 1, 0, 0.07f},
        {"simple steering moves 0.1 a step and ignores the touch fields", 1, 1, 0, 1, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({{"controlMode", c.mode}});
        settle(0.2f);
        holdGear(1);
        auto* input = ctx.runtime().system<InputSystem>();
        if (c.mode == 1) input->scriptGamepadAxis(GamepadAxis::LeftX, 1);
        bike().accelFwd = c.fwd;
        bike().accelBack = c.back;
        bike().steerAmount = c.steerTarget;
        ctx.step();
        EXPECT_FLOAT_EQ(bike().accel, c.accel);
        EXPECT_FLOAT_EQ(bike().steer, c.steer);
    }
}

TEST_F(BikeInputs, SteeringAtFullLockTurnsTheBikeRightAndLeansTheBodyIntoTheTurn) {
    load();
    settle();
    bike().accelFwd = 1;
    ctx.stepSeconds(3);
    const float yaw = bike().transform().eulerAngles().y;
    bike().steerAmount = 1;
    ctx.stepSeconds(1.5f);
    // A signed angle difference keeps the check right when the heading passes from 359 to 0.
    EXPECT_GT(math::deltaAngle(yaw, bike().transform().eulerAngles().y), 5)
        << yaw << " " << bike().transform().eulerAngles().y << " speed " << bike().speed;
    EXPECT_LT(bike().MotorRotation, -3) << "right turn leans right (negative roll)";
    // The lean is carried by MotorRotation; the bike's own roll stays close to upright.
    EXPECT_NEAR(math::deltaAngle(0, bike().transform().eulerAngles().z), 0, 3.0f);
}

TEST_F(BikePhysics, StandingStillGlowsTheBrakeLightsAndIdlesTheEngineMix) {
    load();
    Light* lamp = bike().bikeLights.brakeLights[0].get();
    ASSERT_NE(lamp, nullptr);
    lamp->intensity = 0;
    ctx.step();
    EXPECT_NEAR(lamp->intensity, 0.8f, 1e-4f);  // 10% of the way to 8 a step
    // A tenth of the gap closes per step, so after 61 steps about 0.01 of the original 8 is left.
    ctx.step(60);
    EXPECT_NEAR(lamp->intensity, 8, 0.05f);
    EXPECT_EQ(bike().currentGear, 0);
    AudioSource* idle = bike().bikeSounds.IdleEngine.get();
    AudioSource* high = bike().bikeSounds.HighEngine.get();
    EXPECT_NEAR(idle->volume, 0.3f, 0.01f);
    EXPECT_NEAR(high->volume, 0, 0.01f);
    bike().motorRPM = 700;
    holdGear(2);
    ctx.step();
    EXPECT_GT(bike().Pitch, 1.0f);
    EXPECT_FLOAT_EQ(high->pitch, bike().Pitch);
}

TEST_F(BikePhysics, ACrashFreesTheRollSwapsTheWheelCollidersAndStraightensTheBody) {
    load();
    settle();
    bike().accelFwd = 1;
    bike().steerAmount = 1;
    ctx.stepSeconds(1);
    // Crashing after a ride with full steering gives the body a lean that the step has to undo.
    bike().crash = true;
    ctx.step();
    EXPECT_EQ(body().constraints(), RigidbodyConstraints::None);
    // The switched-off wheels report no ground, so the airborne rule sets the centre of mass last.
    EXPECT_EQ(body().centerOfMass(), Vec3(0, 0.2f, 0));
    EXPECT_FALSE(front().enabled());
    EXPECT_FALSE(rear().enabled());
    for (const auto& w : bike().wheels)
        EXPECT_TRUE(w.wheel->gameObject().getComponent<Collider>()->enabled());
    EXPECT_EQ(bike().bikeSetting.MainBody->localRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(bike().Wheelie, 0);
    // Clearing the flag must restore in one step what the crash changed: wheels on, roll frozen
    // and the wheel objects' own colliders off.
    bike().crash = false;
    ctx.step();
    EXPECT_TRUE(front().enabled());
    EXPECT_EQ(body().constraints(), RigidbodyConstraints::FreezeRotationZ);
    for (const auto& w : bike().wheels)
        EXPECT_FALSE(w.wheel->gameObject().getComponent<Collider>()->enabled());
}

TEST_F(BikeInputs, SimpleModeReadsTheKeysDirectlyAndACrashZeroesTheSteering) {
    load({{"controlMode", 1}});
    settle(0.2f);
    auto* input = ctx.runtime().system<InputSystem>();
    input->scriptKey(KeyCode::W, true);
    input->scriptKey(KeyCode::Space, true);
    input->scriptKey(KeyCode::RightShift, true);
    input->scriptGamepadAxis(GamepadAxis::LeftX, -1);
    ctx.step(3);
    EXPECT_GT(bike().accel, 0);
    EXPECT_TRUE(bike().brake);
    EXPECT_TRUE(bike().shift);
    // Three steps of 0.1 towards -1 give about -0.3.
    EXPECT_LT(bike().steer, -0.25f);
    // The keys and the stick are still held, so the zeros below come from the crash alone.
    bike().crash = true;
    ctx.step();
    EXPECT_EQ(bike().steer, 0);
    EXPECT_EQ(bike().accel, 0);
    EXPECT_FALSE(bike().brake);
}

TEST_F(BikePhysics, FallingOutOfTheWorldPutsTheBikeBackWhereItLastStoodUprightAndAtRest) {
    load();
    settle();
    bike().accelFwd = 1;
    ctx.stepSeconds(1);
    bike().accelFwd = 0;
    ctx.step();
    // The place to compare with, read after the throttle is released and while the bike still
    // stands on the street.
    const Vec3 stood = bike().transform().position();
    // Off the edge of the street, tumbling and moving.
    body().teleport({150, 3, 0}, math::fromEuler({0, 90, 40}));
    body().setVelocity({5, 0, 5});
    bool returned = false;
    // 300 steps are 6 s. The loop stops at the step of the return, so the velocity and roll below
    // are those right after being put back.
    for (int i = 0; i < 300 && !returned; ++i) {
        ctx.step();
        returned = glm::length(bike().transform().position() - stood) < 0.5f;
    }
    ASSERT_TRUE(returned) << "put back within 6 s of falling";
    EXPECT_LT(glm::length(body().velocity()), 0.5f);
    EXPECT_NEAR(math::deltaAngle(0, bike().transform().eulerAngles().z), 0, 1);
    // Gives the bike a second to come down on its wheels and shows that it stays at rest.
    ctx.stepSeconds(1);
    EXPECT_TRUE(front().isGrounded() && rear().isGrounded());
    EXPECT_LT(bike().speed, 1);
}
