/*
 * Checks wheels on a four-wheeled car and a two-wheeled bike: static load, contact points, drive,
 * brakes, steering, side slip, sleep, bad input, and gaps and curbs on box and triangle ground.
 * The WheelVehicle fixture loads a car and a ground and caches pointers to the body and wheels;
 * its tests then set torques through setAll and step on. Torques stay on the wheels until
 * rewritten, so one call drives or brakes many steps. The other tests build their own scenes by
 * editing the JSON list from car by index.
 */
#include "PhysicsScenes.h"

#include "platform/core/SceneError.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace physics_test;

namespace {

// These repeat the numbers inside car() in PhysicsScenes.h; change both together, or the predicted
// load, compression and rpm no longer fit the vehicle.
constexpr float kMass = 200, kSpring = 35000, kTravel = 0.2f, kRadius = 0.3f;

class WheelVehicle : public ::testing::Test {
protected:
    WheelVehicle() : ctx(stepFrames()) {}

    // Fetches body and wheels again after each load, since a test may call this more than once and
    // the pointers must belong to the scene just loaded.
    void load(json groundRotation = json::array({0, 0, 0}), json carPosition = json::array({0, 0.6, 0}),
              json carRotation = json::array({0, 0, 0})) {
        std::vector<json> objects = car("Car", carPosition, carRotation);
        objects.push_back(ground("Ground", groundRotation));
        ctx.loadJson(scene(objects));
        body = ctx.object("Car")->getComponent<Rigidbody>();
        for (int i = 0; i < 4; ++i)
            wheels[i] = ctx.object("Car")
                            ->transform()
                            .find(fmt::format("W{}", i))
                            ->gameObject()
                            .getComponent<WheelCollider>();
    }
    void setAll(float motor, float brake) {
        for (WheelCollider* w : wheels) w->motorTorque = motor, w->brakeTorque = brake;
    }
    float speed() const { return glm::length(body->velocity()); }

    SceneTestContext ctx;
    // Null until load has run, so a test calls load first.
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
};

TEST_F(WheelVehicle, SettlesToTheCompressionSpringAndLoadPredictAndHoldsStill) {
    load();
    ctx.stepSeconds(3);
    // A quarter of the weight, 200 * 9.81 / 4 = 490.5 N, over 35000 N/m is 0.014 m.
    const float predicted = kMass * 9.81f / 4 / kSpring;  // beyond the spring's rest point
    for (WheelCollider* w : wheels) {
        ASSERT_TRUE(w->isGrounded());
        // The spring rests at half its travel, 0.1 m, so the expected compression is about 0.114
        // m, give or take 1.4 mm.
        EXPECT_NEAR(w->compression() - 0.5f * kTravel, predicted, predicted * 0.1f);
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject().tag(), "street");
        EXPECT_NEAR(hit.force, kMass * 9.81f / 4, kMass * 9.81f / 4 * 0.1f);
        // A car at rest is the case where a slip ratio could divide by zero.
        EXPECT_TRUE(std::isfinite(hit.forwardSlip) && std::isfinite(hit.sidewaysSlip));
    }
    EXPECT_LT(speed(), 0.01f);
    // Still means no creep either: a further second moves it by under a millimetre.
    const Vec3 before = body->position();
    ctx.stepSeconds(1);
    EXPECT_LT(glm::length(body->position() - before), 0.001f);
}

TEST_F(WheelVehicle, ContactPointIsOnTheGroundRightBelowTheWheel) {
    // Flat and tilted boxes: the point lies on the top face, not inside the box's collision margin
    // (marks laid there would be buried).
    for (float tilt : {0.0f, 10.0f}) {
        SCOPED_TRACE(tilt);
        load(json::array({tilt, 0, 0}), json::array({0, 0.6, 0}), json::array({tilt, 0, 0}));
        ctx.stepSeconds(1);
        const Vec3 top = math::fromEuler({tilt, 0, 0}) * Vec3(0, 1, 0);
        for (WheelCollider* w : wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            // The ground turns about its centre at y = -0.5, so at 10 degrees its top plane lies
            // 0.5 * (1 - cos 10) = 0.0076 m from the origin along the normal. That offset uses up
            // most of the 0.01 tolerance; a steeper tilt would need a wider one.
            EXPECT_NEAR(glm::dot(hit.point, top), 0, 0.01f);
            EXPECT_GT(glm::dot(hit.point, top), -0.001f) << "not below the surface";
            EXPECT_LT(glm::length(hit.normal - top), 1e-3f);
        }
    }
}

TEST_F(WheelVehicle, MotorDrivesWithRpmMatchingGroundSpeedAndBrakeStopsIt) {
    load();
    ctx.stepSeconds(3);
    // Asserted first, or the wake check below would prove nothing.
    ASSERT_TRUE(body->isSleeping());
    setAll(40, 0);  // a driven wheel wakes its body
    ctx.stepSeconds(2);
    EXPECT_FALSE(body->isSleeping());
    const float v = glm::dot(body->velocity(), body->transform().forward());
    EXPECT_GT(v, 1.0f);
    // Speed over the circumference gives turns per second: at 3 m/s, 3 / 1.885 * 60 is about 95
    // rpm.
    const float groundRpm = v / (2 * math::kPi * kRadius) * 60;
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_LT(std::abs(hit.forwardSlip), 0.05f);
        EXPECT_NEAR(w->rpm(), groundRpm, groundRpm * 0.05f);
        Vec3 p;
        Quat q;
        w->getWorldPose(p, q);
        EXPECT_NEAR(p.y, kRadius, 0.02f);  // the wheel's centre rides one radius above the ground
    }
    setAll(0, 1500);
    ctx.stepSeconds(3);
    EXPECT_LT(speed(), 0.01f);
    for (WheelCollider* w : wheels) EXPECT_NEAR(w->rpm(), 0, 0.5f);
}

TEST_F(WheelVehicle, HeldUprightByAMoveEachFrameItStillSleepsAndATurnWakesIt) {
    // What a parked bike's script does: ask every frame for the rotation the body already has.
    load();
    for (int i = 0; i < 200; ++i) {
        body->moveRotation(body->nextRotation());
        ctx.step();
    }
    EXPECT_TRUE(body->isSleeping());
    const Vec3 still = body->position();
    body->moveRotation(body->nextRotation());
    ctx.step();
    EXPECT_TRUE(body->isSleeping());
    // Exact equality is meant: a sleeping body is not integrated, so not even rounding may move
    // it.
    EXPECT_EQ(body->position(), still);

    body->moveRotation(body->nextRotation() * math::fromEuler({0, 5, 0}));
    ctx.step();
    EXPECT_FALSE(body->isSleeping());
    EXPECT_NEAR(body->transform().eulerAngles().y, 5, 0.5f);
}

TEST_F(WheelVehicle, BrakedOnATenDegreeSlopeItStaysPut) {
    // Ground pitched 10 degrees; the car faces up the slope.
    load(json::array({-10, 0, 0}), json::array({0, 0.65, 0}), json::array({-10, 0, 0}));
    // Torque 2000 at radius 0.3 could hold 6667 N per wheel, against a downhill pull of 200 * 9.81
    // * sin 10 = 341 N on the car, so grip and creep are what is tried here.
    setAll(0, 2000);
    ctx.stepSeconds(1);
    const Vec3 start = body->position();
    ctx.stepSeconds(10);
    EXPECT_LT(glm::length(body->position() - start), 0.01f);
    EXPECT_LT(speed(), 0.01f);
    // Released, it rolls down.
    setAll(0, 0);
    ctx.stepSeconds(1);
    EXPECT_GT(speed(), 0.3f);
}

TEST_F(WheelVehicle, SidewaysPushWhileRollingReportsSidewaysSlip) {
    load();
    ctx.stepSeconds(1);
    setAll(40, 0);
    ctx.stepSeconds(1.5f);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->getGroundHit(hit));
    EXPECT_LT(std::abs(hit.sidewaysSlip), 0.05f);
    // VelocityChange ignores mass: the car gains 3 m/s sideways at once.
    body->addForce(body->transform().right() * 3.0f, ForceMode::VelocityChange);
    // One step is enough to update the hit; more would let grip use up the slide.
    ctx.step();
    ASSERT_TRUE(wheels[0]->getGroundHit(hit));
    EXPECT_GT(std::abs(hit.sidewaysSlip), 0.3f);
    // Grip brings the sideways motion to rest again.
    ctx.stepSeconds(2);
    EXPECT_LT(std::abs(glm::dot(body->velocity(), body->transform().right())), 0.05f);
}

TEST_F(WheelVehicle, SteeringTurnsTheVehicle) {
    load();
    ctx.stepSeconds(1);
    setAll(40, 0);
    wheels[0]->steerAngle = wheels[1]->steerAngle = 20;
    ctx.stepSeconds(2);
    const float yaw = body->transform().eulerAngles().y;
    EXPECT_GT(yaw, 5.0f);  // a right turn: yaw grows from +z towards +x
    // A slight left turn would read as about 350 and pass the first check, so the upper bound is
    // needed.
    EXPECT_LT(yaw, 180.0f);
}

TEST(WheelColliderBadInput, BadWheelsAreReportedAndLeaveTheBodyAlone) {
    struct Case {
        const char* field;
        float value;
    };
    const Case cases[] = {{"radius", 0}, {"radius", -1}, {"suspensionDistance", -0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + std::to_string(c.value));
        SceneTestContext ctx(stepFrames());
        // In scene data the field's own limit turns the load down.
        std::vector<json> objects = car("Car", {0, 0.6, 0});
        objects[1]["components"][0][c.field] = c.value;
        try {
            ctx.loadJson(scene(objects));
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            // The error names the object by its id, CarW0, not by its name W0.
            EXPECT_NE(std::string(e.what()).find("object 'CarW0': component 'WheelCollider': field '" +
                                                 std::string(c.field) + "'"),
                      std::string::npos)
                << e.what();
        }
        // Written by code, the wheel reports it once and stays off the ground.
        objects = car("Car", {0, 0.6, 0});
        objects.push_back(ground());
        ctx.loadJson(scene(objects));
        // Starts after the load, so the error count below covers the stepping alone.
        LogCapture log;
        auto* w = ctx.object("Car")->transform().find("W0")->gameObject().getComponent<WheelCollider>();
        (std::string(c.field) == "radius" ? w->radius : w->suspensionDistance) = c.value;
        // 50 steps, which would give 50 errors if the wheel reported at each one.
        ctx.stepSeconds(1);
        EXPECT_TRUE(log.contains("W0: wheel needs a positive radius"));
        EXPECT_EQ(log.errors().size(), 1u);  // once, not every step
        EXPECT_FALSE(w->isGrounded());
        const Vec3 p = ctx.object("Car")->transform().position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST(WheelColliderGround, SphereSweepBridgesNarrowGapsAndClimbsACurb) {
    SceneTestContext ctx(stepFrames());
    std::vector<json> objects = car("Car", {0, 0.6, -3});
    // z0 and z1 are the ends along the road, top the height of the upper face. The curb's (5, 15,
    // 0.1) gives centre y = 0.1 - 0.5 = -0.4, centre z = 10 and length 10.
    auto slab = [](const std::string& id, float z0, float z1, float top) {
        return json{{"id", id},
                    {"name", id},
                    {"tag", "street"},
                    {"position", {0, top - 0.5, (z0 + z1) / 2}},
                    {"components", json::array({{{"type", "BoxCollider"}, {"size", {20, 1, z1 - z0}}}})}};
    };
    // A 20 cm gap (narrower than the 60 cm tyre), then a 10 cm curb.
    objects.push_back(slab("A", -10, 0, 0));
    // A sphere of radius 0.3 resting on both edges of the 0.2 m gap sinks just 0.3 - sqrt(0.09 -
    // 0.01) = 0.017 m, whereas a single ray down the middle would find the pit 5 m below.
    objects.push_back(slab("B", 0.2f, 5, 0));
    objects.push_back(slab("Curb", 5, 15, 0.1f));
    objects.push_back(ground("Pit"));
    objects.back()["position"] = {0, -5.5, 0};
    ctx.loadJson(scene(objects));
    auto* body = ctx.object("Car")->getComponent<Rigidbody>();
    std::vector<WheelCollider*> wheels = ctx.object("Car")->getComponentsInChildren<WheelCollider>();
    ctx.stepSeconds(1);
    for (WheelCollider* w : wheels) w->motorTorque = 60;
    float lowest = 10;
    // At most 6 s. At z = 9 the rear wheels, 0.8 m behind, are at 8.2, well past the curb at 5.
    for (int i = 0; i < 300 && body->position().z < 9; ++i) {
        ctx.step();
        lowest = std::min(lowest, body->position().y);
    }
    EXPECT_GT(body->position().z, 9.0f);   // over the gap and up the curb
    EXPECT_GT(lowest, 0.35f);              // never dropped into the gap
    EXPECT_GT(body->position().y, 0.45f);  // riding on the curb
}

}  // namespace

namespace {

TEST(WheelColliderBike, TwoWheelsInLineWithRollFrozenRideAndTurnUpright) {
    SceneTestContext ctx(stepFrames());
    std::vector<json> objects = car("Bike", {0, 0.6, 0});
    objects[0]["components"][0]["constraints"] = RigidbodyConstraints::FreezeRotationZ;
    objects[0]["components"][0]["centerOfMass"] = {0, -0.6, 0};
    objects[0]["components"][1]["size"] = {0.4, 0.3, 2.0};
    objects.erase(objects.begin() + 3, objects.begin() + 5);  // keep W0 (front) and W1, then move W1 behind
    objects[1]["position"] = {0, -0.1, 0.8};
    objects[2]["position"] = {0, -0.1, -0.8};
    // Added after the erase, so the wheel indices used above stay as car made them.
    objects.push_back(ground());
    ctx.loadJson(scene(objects));
    auto* body = ctx.object("Bike")->getComponent<Rigidbody>();
    auto* front = ctx.object("Bike")->transform().find("W0")->gameObject().getComponent<WheelCollider>();
    auto* rear = ctx.object("Bike")->transform().find("W1")->gameObject().getComponent<WheelCollider>();
    ctx.stepSeconds(1);
    rear->motorTorque = 60;
    front->steerAngle = 10;
    float worstRoll = 0;
    for (int i = 0; i < 150; ++i) {
        ctx.step();
        const float roll = body->transform().eulerAngles().z;
        // Angles come as 0 to 360, so a lean of -0.2 reads 359.8; min(359.8, 0.2) gives its true
        // size.
        worstRoll = std::max(worstRoll, std::min(roll, 360 - roll));
    }
    EXPECT_LT(worstRoll, 0.5f);
    EXPECT_GT(glm::length(body->velocity()), 2.0f);
    EXPECT_GT(body->transform().eulerAngles().y, 10.0f);
    EXPECT_TRUE(front->isGrounded() && rear->isGrounded());
}

}  // namespace

namespace {

// The same road as triangles: a slab, a 20 cm gap, a slab, then a 10 cm curb (its face and top).
void roadMesh(std::vector<Vec3>& v, std::vector<std::uint32_t>& t) {
    // Appends four fresh corners and two triangles over them. The index i is taken before the
    // insert, as it must point at the quad's own first corner: the second quad starts at 4.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const auto i = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        t.insert(t.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    };
    quad({-10, 0, -10}, {-10, 0, 0}, {10, 0, 0}, {10, 0, -10});
    quad({-10, 0, 0.2f}, {-10, 0, 5}, {10, 0, 5}, {10, 0, 0.2f});
    // The upright face of the curb; its corner order makes the normal point to -z, towards the
    // oncoming car.
    quad({-10, 0, 5}, {-10, 0.1f, 5}, {10, 0.1f, 5}, {10, 0, 5});
    quad({-10, 0.1f, 5}, {-10, 0.1f, 15}, {10, 0.1f, 15}, {10, 0.1f, 5});
}

TEST(WheelColliderMesh, OnTriangleGroundItSettlesBridgesTheGapAndClimbsTheCurb) {
    SceneTestContext ctx(stepFrames());
    std::vector<json> objects = car("Car", {0, 0.6, -3});
    objects.push_back({{"id", "Road"},
                       {"name", "Road"},
                       {"tag", "street"},
                       {"components", json::array({{{"type", "MeshCollider"}}})}});
    objects.push_back(ground("Pit"));
    objects.back()["position"] = {0, -5.5, 0};
    ctx.loadJson(scene(objects));
    std::vector<Vec3> v;
    std::vector<std::uint32_t> t;
    roadMesh(v, t);
    // The MeshCollider was loaded without triangles, so the road has to be set before the first
    // step, or the car would drop towards the pit.
    ctx.object("Road")->getComponent<MeshCollider>()->setMesh(v, t);
    auto* body = ctx.object("Car")->getComponent<Rigidbody>();
    std::vector<WheelCollider*> wheels = ctx.object("Car")->getComponentsInChildren<WheelCollider>();
    ctx.stepSeconds(3);
    const float predicted = kMass * 9.81f / 4 / kSpring;
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject().name(), "Road");
        // The same 0.114 m as on box ground: the kind of ground must not change the load.
        EXPECT_NEAR(w->compression() - 0.5f * kTravel, predicted, predicted * 0.1f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    }
    EXPECT_LT(glm::length(body->velocity()), 0.01f);
    for (WheelCollider* w : wheels) w->motorTorque = 60;
    float lowest = 10;
    for (int i = 0; i < 300 && body->position().z < 9; ++i) {
        ctx.step();
        lowest = std::min(lowest, body->position().y);
    }
    EXPECT_GT(body->position().z, 9.0f);
    EXPECT_GT(lowest, 0.35f);
    EXPECT_GT(body->position().y, 0.45f);
}

}  // namespace
