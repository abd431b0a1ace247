// The stock car on flat ground, driven the way its driver drives it: cruise, a quarter turn, a stop.
#include "VehicleControlTestScene.h"

#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

using namespace car_test;

using VehicleDrive = CarFixture;

namespace {

constexpr float kRadius = 0.35f;  // the fixture's wheels, metres

// Ground speed at which a wheel turns at the revolutions the throttle asks for, m/s.
float cruiseFor(float forwardSpeed) {
    // The throttle is the speed setting over 50 and asks for that share of 5500 rpm: 3 gives 0.06,
    // so 330 rpm and 12.1 m/s on these wheels; 2.5 gives 275 rpm and 10.1 m/s.
    const float rpm = 5500 * forwardSpeed / 50;
    return rpm * 2 * math::kPi * kRadius / 60;
}

}  // namespace

TEST_F(VehicleDrive, AThrottleSettlesOnTheSpeedItsWheelRevolutionsAskFor) {
    for (float cruise : {2.5f, 3.0f}) {
        SCOPED_TRACE(cruise);
        load();
        settle();
        driver().AIAccel = cruise / 50;
        ctx.stepSeconds(4);
        // Both start far outside the range, so the first sample replaces them; the 150 frames then
        // cover 3 s.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 150; ++i) {
            ctx.step();
            lo = std::min(lo, forwardSpeed());
            hi = std::max(hi, forwardSpeed());
        }
        EXPECT_NEAR(lo, cruiseFor(cruise), 0.05f * cruiseFor(cruise));
        EXPECT_LT(hi - lo, 0.3f) << "a steady cruise, not a surge";
        EXPECT_GT(lo, 9.5f);
        EXPECT_LT(hi, 13.0f);
        // vehicleSpeed is in the car's speed unit, 2.7 to the m/s, the factor setSpeed() divides
        // by.
        EXPECT_NEAR(driver().vehicleSpeed, glm::length(body().velocity()) * 2.7f, 0.1f);
    }
}

TEST_F(VehicleDrive, SteeringTurnsAQuarterAtCruiseWithoutTippingTowardsItsSign) {
    for (float steer : {1.0f, -1.0f}) {
        SCOPED_TRACE(steer);
        load();
        settle();
        driver().AIAccel = 3.0f / 50;
        ctx.stepSeconds(5);
        driver().AISteer = steer;
        float lowestUp = 1;
        int steps = 0;
        // The dot product reaches zero when the heading is 90 degrees off +z. The cap of 250 steps
        // ends the loop for a car that never gets there, and the check on steps below then fails.
        while (glm::dot(car().transform().forward(), Vec3(0, 0, 1)) > 0 && steps < 250) {
            ctx.step();
            ++steps;
            lowestUp = std::min(lowestUp, car().transform().up().y);
        }
        EXPECT_LT(steps, 250) << "a quarter turn within 5 s";
        EXPECT_GT(lowestUp, 0.95f);
        EXPECT_GT(car().transform().forward().x * steer, 0.9f) << "positive steering turns right (+x)";
        EXPECT_GT(glm::length(body().velocity()), 8) << "the turn does not stall the car";
    }
}

TEST_F(VehicleDrive, TheBrakeStopsTheCarFromCruiseWithinAFewMetres) {
    const struct {
        float throttle;  // what the driver keeps asking for while braking
        float metres;
    } cases[] = {{0, 10}, {3.0f / 50, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.throttle);
        load();
        settle();
        driver().AIAccel = 3.0f / 50;
        ctx.stepSeconds(5);
        // A car that never got up to its 12.1 m/s would pass the stopping checks for nothing, so
        // the case ends here.
        ASSERT_GT(forwardSpeed(), 11);
        const Vec3 from = car().transform().position();
        driver().AIBrake = true;
        driver().AIAccel = c.throttle;
        ctx.stepSeconds(4);
        // The whole velocity is measured, not forwardSpeed(), so a car still sliding sideways
        // fails too.
        EXPECT_LT(glm::length(body().velocity()), 0.1f);
        EXPECT_LT(glm::length(car().transform().position() - from), c.metres);
        EXPECT_GT(car().transform().up().y, 0.99f);
    }
}
