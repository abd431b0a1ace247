#include "BikeTestScene.h"

#include "platform/core/Math.h"

#include <cmath>

using namespace bike_test;

namespace {

// Each stock bike on a long flat street: how it sits, pulls, shifts, brakes, runs straight and backs.
class BikeHandling : public RideFixture {
protected:
    void ride(const std::string& name) {
        bikeTemplate = name;
        json road = json::array();
        // Pieces of a size the street has in the scenes; one 1.4 km box sweeps less exactly.
        for (int i = 0; i < 7; ++i)
            road.push_back(
                ground("road" + std::to_string(i), "street", {-100, -0.5, -600 + 200 * i}, {40, 1, 200}));
        load(json::object(), json::array({-100, 0.05, -150}), json::array({0, 0, 0}), road);
        settle(2);
    }
    float yaw() { return bike().transform().eulerAngles().y; }
    bool manual() { return !bike().bikeSetting.automaticGear; }
    // A rider on the manual box takes each gear at the up-shift revolutions.
    void stepRiding() {
        if (manual() && bike().motorRPM > bike().bikeSetting.shiftUpRPM) bike().ShiftUp();
        ctx.step();
    }
    void fullThrottle() {
        bike().accelFwd = 1;
        if (manual()) bike().ShiftUp();  // out of neutral into first
    }
};

struct Band {
    const char* bike;
    float after3Low, after3High;    // speed after 3 s of full throttle
    float after10Low, after10High;  // and after 10 s
};
// What each bike is tuned to: Bike2 and Bike4 pull hardest, Bike3 (the manual one) and Bike1 least.
constexpr Band kBands[] = {
    {"Bike1", 30, 38, 62, 76}, {"Bike2", 33, 41, 65, 80}, {"Bike3", 30, 38, 61, 76},
    {"Bike4", 33, 41, 64, 79}, {"Bike5", 32, 40, 66, 82},
};
constexpr float kBrakeDistance = 12;  // metres from speed 50 on the back control

TEST_F(BikeHandling, SitsMidTravelPullsWithoutSpinShiftsOnTimeAndRunsStraight) {
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.bike);
        ride(b.bike);
        const float travel = bike().bikeWheels.setting.Distance;
        for (WheelCollider* w : {&front(), &rear()}) {
            EXPECT_GE(w->compression() / travel, 0.3f) << "at rest";
            EXPECT_LE(w->compression() / travel, 0.7f) << "at rest";
        }
        const float yaw0 = yaw();
        fullThrottle();
        int airborne = 0, gear = bike().currentGear;
        float maxSlip = 0, rpm = bike().motorRPM, after3 = 0;
        std::vector<float> shiftRpm;
        for (int i = 1; i <= 500; ++i) {
            stepRiding();
            if (!front().isGrounded() || !rear().isGrounded()) ++airborne;
            WheelHit hit;
            if (i > 50 && rear().getGroundHit(hit)) maxSlip = std::max(maxSlip, std::abs(hit.forwardSlip));
            if (i == 150) after3 = bike().speed;
            if (!manual() && gear >= 1 && bike().currentGear == gear + 1) shiftRpm.push_back(rpm);
            gear = bike().currentGear;
            rpm = bike().motorRPM;
        }
        EXPECT_GE(after3, b.after3Low);
        EXPECT_LE(after3, b.after3High);
        EXPECT_GE(bike().speed, b.after10Low);
        EXPECT_LE(bike().speed, b.after10High);
        EXPECT_LT(maxSlip, 0.5f) << "the rear tyre grips after the first second";
        EXPECT_LT(airborne, 5) << "under 1 % of 500 steps with a wheel in the air";
        EXPECT_LT(std::abs(math::deltaAngle(yaw0, yaw())), 2.0f) << "heading drift over 10 s";
        EXPECT_GE(bike().currentGear, 3);
        if (!manual()) {
            ASSERT_GE(shiftRpm.size(), 2u);
            for (float r : shiftRpm) {
                EXPECT_GT(r, bike().bikeSetting.shiftUpRPM);
                EXPECT_LT(r, bike().bikeSetting.shiftUpRPM * 1.02f) << "up-shifts at the threshold, not late";
            }
        }
    }
}

TEST_F(BikeHandling, BrakesFromFiftyWithinTwelveMetres) {
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.bike);
        ride(b.bike);
        fullThrottle();
        for (int i = 0; i < 1000 && bike().speed < 50; ++i) stepRiding();
        ASSERT_GE(bike().speed, 50);
        const Vec3 from = bike().transform().position();
        bike().accelFwd = 0;
        bike().accelBack = -1;
        for (int i = 0; i < 500 && bike().speed > 1; ++i) ctx.step();
        EXPECT_LE(bike().speed, 1);
        EXPECT_LT(glm::length(bike().transform().position() - from), kBrakeDistance);
    }
}

TEST_F(BikeHandling, FullBackThrottleReversesInAStraightLine) {
    for (const Band& b : kBands) {
        SCOPED_TRACE(b.bike);
        ride(b.bike);
        const float yaw0 = yaw();
        bike().accelBack = -1;
        float worst = 0, fastest = 0;
        for (int i = 0; i < 1000; ++i) {
            if (manual() && i == 0) bike().ShiftDown();  // neutral to reverse
            ctx.step();
            worst = std::max(worst, std::abs(math::deltaAngle(yaw0, yaw())));
            fastest = std::max(fastest, bike().speed);
        }
        EXPECT_LT(worst, 10.0f) << "heading while backing up for 20 s";
        EXPECT_GT(fastest, 40) << "it does back up";
        EXPECT_LT(glm::dot(bike().myRigidbody->velocity(), bike().transform().forward()), 0);
    }
}

}  // namespace
