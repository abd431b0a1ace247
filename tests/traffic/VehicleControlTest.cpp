/*
 * Loads the fixture's car with small patches to its tuning, writes the driver's outputs or the
 * car's own state by hand, and reads back wheels, gearbox, slip, lights and sounds after a known
 * number of steps. The driver component is disabled, so what a test asks for stays until the test
 * changes it. load() has to come first, because the accessors go through the pointer it sets, and
 * settle() comes before speed or slip is written, since its steps would change them. The four
 * aliases share one fixture and only give the groups their own suite names.
 */
#include "VehicleControlTestScene.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace car_test;

using VehicleWakeUp = CarFixture;
using VehicleBrakes = CarFixture;
using VehicleGrip = CarFixture;
using VehicleAir = CarFixture;

TEST_F(VehicleWakeUp, HangsFourWheelsOnHoldersNamedAfterTheVisibleWheels) {
    load();
    ASSERT_TRUE(car().isAssembled());
    ASSERT_EQ(car().wheels.size(), 4u);
    // The other tests rely on this order: wheels 0 and 1 are the front pair, 2 and 3 the rear
    // pair, right before left.
    const std::array<const char*, 4> names = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        GameObject* holder = ctx.object(std::string(names[i]) + "WheelCollider");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->transform().parent(), &car().transform());
        EXPECT_EQ(&wheel(i).gameObject(), holder);
        const Vec3 visible = ctx.object(names[i])->transform().localPosition();
        EXPECT_NEAR(glm::length(car().wheels[i].startPos - visible), 0, 1e-4f);
        EXPECT_FLOAT_EQ(car().wheels[i].pos_y, visible.y);
        EXPECT_FLOAT_EQ(car().wheels[i].maxSteer, i < 2 ? 25.0f : 0.0f);
        EXPECT_EQ(car().wheels[i].drive, i >= 2) << "the stock car drives its rear wheels";
        EXPECT_FLOAT_EQ(wheel(i).radius, 0.35f);
        EXPECT_FLOAT_EQ(wheel(i).suspensionDistance, 0.2f);
        EXPECT_FLOAT_EQ(wheel(i).suspensionSpring.spring, 75000);
        EXPECT_FLOAT_EQ(wheel(i).suspensionSpring.damper, 5000);
        EXPECT_FLOAT_EQ(wheel(i).forwardFriction.extremumSlip, 2);
        EXPECT_FLOAT_EQ(wheel(i).forwardFriction.asymptoteSlip, 20);
        EXPECT_FLOAT_EQ(wheel(i).sidewaysFriction.asymptoteSlip, 2);
    }
    EXPECT_EQ(driver().horn.get(), ctx.object("HornSound")->getComponent<AudioSource>());
    EXPECT_FALSE(car().NeutralGear) << "an automatic box starts in gear, not neutral";
    EXPECT_FALSE(car().carOff);
}

TEST_F(VehicleWakeUp, MissingPartsLogOneLineNamingTheCarWhichThenStaysStill) {
    const struct {
        const char* part;
        json control;
    } cases[] = {{"AIVehicle", {}},
                 {"Rigidbody", {}},
                 {"wheelRL", {{"carWheels", {{"wheels", {{"backLeft", nullptr}}}}}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // Declared before load() so that it catches what is logged while the car wakes up.
        LogCapture log;
        load(c.control, {}, json::array({c.part}));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("\"Car\""), std::string::npos) << log.errors()[0];
        EXPECT_FALSE(car().isAssembled());
        EXPECT_TRUE(car().wheels.empty());
        // The front right wheel is present in all three cases, yet it gets no holder: one missing
        // part stops the whole assembly. wheel(i) can't be used here, as the list is empty.
        EXPECT_EQ(ctx.object("WheelFRWheelCollider"), nullptr);
        ctx.stepSeconds(0.2f);
        EXPECT_EQ(car().speed, 0);
        EXPECT_EQ(log.errors().size(), 1u) << "reported once, not every step";
    }
}

TEST_F(VehicleWakeUp, ACarOffIsDarkAndSilentUntilItsDriverSwitchesItOn) {
    load({}, {{"vehicleStatus", "EmptyOff"}});
    auto* brakeLight = ctx.object("brakeLight")->getComponent<Light>();
    auto* engine = ctx.object("EngineSound")->getComponent<AudioSource>();
    EXPECT_TRUE(car().carOff);
    EXPECT_FALSE(brakeLight->enabled());
    ctx.step(5);  // standing still would light the brake lights of a running car
    EXPECT_EQ(brakeLight->intensity, 0);
    EXPECT_TRUE(engine->mute);
    EXPECT_FALSE(driver().AIActive);

    // The car is switched on while it stands still, so the brake light must be both enabled and
    // lit.
    driver().vehicleStatus = VehicleStatus::AI;
    ctx.step(5);
    EXPECT_FALSE(car().carOff);
    EXPECT_FALSE(engine->mute);
    EXPECT_TRUE(driver().AIActive);
    EXPECT_TRUE(brakeLight->enabled());
    EXPECT_GT(brakeLight->intensity, 0);
}

TEST_F(VehicleWakeUp, EmptyOnHasNoInputsWhateverTheDriverAsks) {
    load({}, {{"vehicleStatus", "EmptyOn"}});
    settle();
    driver().AIAccel = 1;
    driver().AISteer = 1;
    driver().AIBrake = true;
    ctx.stepSeconds(1);
    // The inputs are checked one by one because standing still proves little: a brake that got
    // through would hold the car as well.
    EXPECT_EQ(car().accel, 0);
    EXPECT_EQ(car().steer, 0);
    EXPECT_FALSE(car().brake);
    EXPECT_LT(std::abs(forwardSpeed()), 0.05f);
}

TEST_F(VehicleWakeUp, OnlyADrivenWheelPairMovesTheCar) {
    const struct {
        bool front, back, moves;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("front " + std::to_string(c.front) + " back " + std::to_string(c.back));
        // The patch merges into nested objects, so the wheel references and the wheel settings
        // stay as they were.
        load({{"carWheels", {{"wheels", {{"frontWheelDrive", c.front}, {"backWheelDrive", c.back}}}}}});
        settle();
        driver().AIAccel = 1;
        ctx.stepSeconds(3);
        if (c.moves) {
            EXPECT_GT(forwardSpeed(), 3);
        } else {
            EXPECT_LT(std::abs(forwardSpeed()), 0.05f);
            EXPECT_EQ(car().accel, 0);
            EXPECT_EQ(car().currentGear, 0) << "no throttle reaches the gearbox";
            for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(wheel(i).motorTorque, 0);
        }
    }
}

TEST_F(VehicleGrip, ASuddenLossOfMoreThanTenTakesTheGripAway) {
    const struct {
        float lastSpeed, speed, slipBefore;
        bool raised;
    } cases[] = {
        {80, 60, 0, true},   // the crash: slip becomes 80 / 15
        {80, 71, 0, false},  // braking hard is not a crash
        {80, 60, 9.9f, true},
        {80, 60, 10, false},  // already sliding: left alone
    };
    // A loss of 20 counts as a crash and one of 9 does not. With a slip of 9.9 the crash sets it
    // to 80 / 15 = 5.33, which is lower than before: the value is assigned, not added or kept at
    // the larger. At 10 it is no longer touched.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastSpeed) + " -> " + std::to_string(c.speed) + " slip " +
                     std::to_string(c.slipBefore));
        load();
        settle();
        holdGear(2);
        car().slip = c.slipBefore;
        // Written after settle() and followed by one step only, since each step stores the current
        // speed here and the loss would be gone by the next.
        car().lastSpeed = c.lastSpeed;
        setSpeed(c.speed);
        ctx.step();
        EXPECT_FLOAT_EQ(car().lastSpeed, car().speed);
        EXPECT_NEAR(car().speed, c.speed, 0.01f);
        // The wheel loop of the same step already eases the grip back a little.
        if (c.raised) {
            EXPECT_NEAR(car().slip, 80.0f / 15.0f, 0.4f);
        } else {
            EXPECT_LE(car().slip, c.slipBefore + 0.2f);
            EXPECT_GT(car().slip, c.slipBefore - 1);
        }
    }
}

TEST_F(VehicleGrip, TheSlipDividesTheStiffnessOfEveryTyre) {
    load();
    settle();
    car().slip = 4;
    car().slip2 = 1;
    ctx.step();
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Read after the step, which changes both parts. If the stiffness was set before slip2
        // fell from 1 to 0.9, it is 2 / 5 = 0.4, and 0.4 * 4.9 = 1.96 is still within the
        // tolerance.
        const float divisor = car().slip + car().slip2;
        EXPECT_NEAR(wheel(i).forwardFriction.stiffness * divisor, 2.0f, 0.1f);
        EXPECT_NEAR(wheel(i).sidewaysFriction.stiffness * divisor, 2.0f, 0.1f);
    }
    EXPECT_NEAR(car().slip2, 0.9f, 1e-5f) << "the extra divisor decays by 0.1 a step";
}

TEST_F(VehicleBrakes, NegativeThrottleBrakesAllWheelsThenReversesAndBacksAway) {
    load();
    settle();
    // Gear 0 is reverse, so the car is put in first to make the check for an unchanged gear mean
    // something.
    car().currentGear = 1;
    driver().AIAccel = -1;
    setSpeed(30);
    ctx.step();
    EXPECT_EQ(car().currentGear, 1) << "too fast to drop into reverse";
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(wheel(i).brakeTorque, 8000) << "wheel " << i;
    EXPECT_EQ(car().wantedRPM, 0);
    EXPECT_GT(ctx.object("brakeLight")->getComponent<Light>()->intensity, 0);

    setSpeed(4);
    ctx.step();
    EXPECT_EQ(car().currentGear, 0) << "below 5 the box drops to reverse";

    setSpeed(0.5f);
    ctx.step();
    EXPECT_TRUE(car().Backward);
    // The driver still asks for -1; the car turns it into +1 and the reverse gear gives the
    // direction.
    EXPECT_FLOAT_EQ(car().accel, 1) << "in reverse the throttle sign flips";
    ctx.stepSeconds(2);
    EXPECT_LT(forwardSpeed(), -1) << "the car backs away";
    EXPECT_EQ(car().currentGear, 0);
    EXPECT_GT(ctx.object("reverseLight")->getComponent<Light>()->intensity, 0);

    driver().AIAccel = 1;
    // The 3 s have to cover stopping the backward roll as well as pulling away.
    ctx.stepSeconds(3);
    EXPECT_GE(car().currentGear, 1) << "a positive throttle leaves reverse";
    EXPECT_GT(forwardSpeed(), 0);
}

TEST_F(VehicleBrakes, BrakingWithTheThrottleOpenHoldsTheRearWheelsAndLetsGoOfTheGrip) {
    load();
    settle();
    driver().AIAccel = 0.6f;
    ctx.stepSeconds(3);
    const float speedBefore = forwardSpeed();
    ASSERT_GT(speedBefore, 3);
    const float slipBefore = car().slip;
    // 123 is neither zero nor the full 8000, so it survives only if the step does not write the
    // front brakes at all; the zero on the other front wheel shows that they are not raised
    // either.
    wheel(0).brakeTorque = 123;  // the front wheels keep whatever they had
    wheel(1).brakeTorque = 0;
    driver().AIBrake = true;
    ctx.step();
    EXPECT_EQ(wheel(0).brakeTorque, 123);
    EXPECT_EQ(wheel(1).brakeTorque, 0);
    EXPECT_EQ(wheel(2).brakeTorque, 8000);
    EXPECT_EQ(wheel(3).brakeTorque, 8000);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(wheel(i).motorTorque, 0) << "wheel " << i;
    const float rearStiffness = wheel(2).forwardFriction.stiffness;
    ctx.stepSeconds(2);
    EXPECT_GT(car().slip, slipBefore);
    EXPECT_LT(car().slip, 5);
    EXPECT_LT(wheel(2).forwardFriction.stiffness, rearStiffness);
    // 2 / slipBefore is the stiffness that the earlier slip alone would give, so the front tyres,
    // though not braked, must have lost grip with the rest.
    EXPECT_LT(wheel(0).sidewaysFriction.stiffness, 2.0f / slipBefore);
    EXPECT_LT(forwardSpeed(), speedBefore - 2) << "the rear brakes slow the car";
}

TEST_F(VehicleAir, EveryWheelInTheAirPullsTheCarDownWith5000) {
    // Four wheels off the ground: the car falls faster than gravity alone would take it.
    load();
    auto* physics = ctx.runtime().system<PhysicsSystem>();
    // Without gravity only the down force is left: 4 * 5000 N on 1500 kg is 13.3 m/s2, or 0.27 m/s
    // in one step of 0.02 s. Multiplying the change by mass / 0.02 turns it back into newtons.
    physics->setGravity({0, 0, 0});
    body().teleport({0, 30, 0}, Quat(1, 0, 0, 0));
    // These steps come after the teleport and before the measurement, so that the measured step
    // starts with the wheels already off the ground.
    ctx.step(2);
    const float v0 = body().velocity().y;
    ctx.step();
    EXPECT_NEAR((body().velocity().y - v0) * mass / 0.02f, -4 * VehicleControl::kAirborneDownForce, 50);

    // One wheel off the ground: the three on it carry the weight and the 5000 more.
    for (int airborne : {0, 1}) {
        SCOPED_TRACE(airborne);
        // With the rear left wheel gone, the unshifted centre would lie right on the line between
        // the front left and rear right wheels, and the car could tip. The shift puts it inside
        // the triangle of the other three.
        load({{"carSetting", {{"shiftCentre", {0.25, -0.8, 0.35}}}}});  // over the three wheels left
        physics = ctx.runtime().system<PhysicsSystem>();
        // The first part of the test set gravity to zero; the weight is needed here.
        physics->setGravity({0, -9.81f, 0});
        // The street is on layer 10. A wheel holder moved to layer 15 no longer finds it, so that
        // wheel counts as airborne while the car stands level.
        physics->setLayersCollide(15, 10, false);
        if (airborne) ctx.object("WheelRLWheelCollider")->setLayer(15);
        ctx.stepSeconds(3);
        float carried = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            WheelHit hit;
            if (wheel(i).getGroundHit(hit)) carried += hit.force;
        }
        // The weight is 1500 * 9.81 = 14715 N, and 19715 N with one wheel in the air. The pass
        // with none in the air shows that the extra comes from that wheel.
        EXPECT_NEAR(carried, mass * 9.81f + airborne * VehicleControl::kAirborneDownForce, 300);
    }
}

TEST_F(VehicleAir, EachWheelOnTheGroundGetsOneParticleCopyWithItsSurfaceSound) {
    // A merge patch replaces arrays whole, so this entry takes the place of the stock one, where
    // grounded is false.
    load({{"carSetting", {{"hitGround", json::array({{{"tag", "street"}, {"grounded", true}}})}}}});
    settle();
    driver().AIAccel = 3.0f / 50;
    // This throttle settles at about 12 m/s, or 33 in the car's unit, well above the 5 the
    // particles need.
    ctx.stepSeconds(4);
    std::vector<GameObject*> copies;
    for (Transform* t : car().transform().children())
        if (t->gameObject().name() == "WheelParticle") copies.push_back(&t->gameObject());
    // Some 250 steps have run by now, so a copy made on each step or each contact would show up as
    // more than four.
    ASSERT_EQ(copies.size(), 4u) << "one copy per wheel, made once";
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(car().Particle[i].get(), nullptr);
        auto* sound = car().Particle[i]->getComponent<AudioSource>();
        ASSERT_NE(sound, nullptr);
        EXPECT_FLOAT_EQ(sound->volume, 0.2f);
        EXPECT_FLOAT_EQ(sound->maxDistance, 50);
        EXPECT_FLOAT_EQ(sound->spatialBlend, 1);
        EXPECT_FLOAT_EQ(sound->dopplerLevel, 5);
        EXPECT_EQ(sound->rolloffMode, AudioRolloff::Custom);
        EXPECT_TRUE(car().Particle[i]->getComponentInChildren<ParticleSystem>(true)->isPlaying())
            << "faster than 5 on a ground with particles";
    }

    // Lifted 20 m, the wheels lose the ground and the particles must stop, while the copies
    // themselves stay in place.
    body().teleport(car().transform().position() + Vec3(0, 20, 0), car().transform().rotation());
    ctx.step(2);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(car().Particle[i]->getComponentInChildren<ParticleSystem>(true)->isPlaying()) << i;
}
