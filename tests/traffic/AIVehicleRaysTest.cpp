#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/AudioAnalysis.h"
#include "traffic/AIVehicle.h"
#include "traffic/AIVehicleScene.h"
#include "traffic/RoadFixture.h"
#include "traffic/TrafficRandom.h"

#include <gtest/gtest.h>

#include <cmath>

using json = nlohmann::json;
using namespace ai_vehicle_test;

namespace {

// The first step's ray correction is (L + R) × 50 eased by smooth-step weight 5 × 0.02 s (0.028).
constexpr float kFirstStepCorrection = 50 * 0.028f;

// Metres along a ray from the frame's x = 0 plane's origin line to a wall `z` metres ahead, for a ray
// whose direction is (a, 0, b).
float alongRay(float z, float a, float b) { return z * std::sqrt(a * a + b * b) / b; }

// A wall `z` metres ahead of the car's ray frame (the car stands at the origin facing +z), spanning x
// from `x0` to `x1` of that frame.
json wallAhead(const std::string& id, float z, float x0, float x1) {
    const float thickness = 0.2f;
    return box(id, {(x0 + x1) / 2, kRayPoint.y, kRayPoint.z + z + thickness / 2}, {x1 - x0, 2, thickness});
}

json lone(json car, std::vector<json> obstacles) {
    json objects = json::array({std::move(car), marker("Ahead", {0, 0, 200})});
    for (json& o : obstacles) objects.push_back(std::move(o));
    return {{"objects", objects}};
}

json carHeadingAhead(json driver = json::object()) {
    driver["nextNode"] = "#Ahead";
    return car("Car", {0, 0, 0}, 0, std::move(driver));
}

}  // namespace

// Which rays decide the side corrections L and R: the last hitting ray of a side overwrites the
// earlier ones, and the centre ray sets L to 5.
TEST(AIVehicleRays, TheLastHittingRayOfEachSideSetsTheCorrection) {
    struct Case {
        const char* what;
        std::vector<json> walls;
        float expected;  // L + R
    };
    const float wideAt4 = alongRay(4, 3, 6);
    const Case cases[] = {
        {"left wall 4 m ahead: both left rays hit, the wide one decides",
         {wallAhead("W", 4, -20, -0.5f)},
         10 - wideAt4},
        {"left wall 5.5 m ahead: beyond the wide ray, the near one decides",
         {wallAhead("W", 5.5f, -20, -0.5f)},
         10 - alongRay(5.5f, 1, 7)},
        {"a post 8 m dead ahead: the centre ray sets L to 5", {wallAhead("W", 8, -0.3f, 0.3f)}, 5},
        {"near-left and centre hit, wide-left misses: the centre's 5 stays",
         {wallAhead("W", 5.5f, -20, 0.3f)},
         5},
        {"centre and wide-left hit: the wide-left ray, cast after it, decides",
         {wallAhead("W", 5.2f, -20, 0.3f)},
         10 - alongRay(5.2f, 3, 6)},
        {"right wall 4 m ahead: the wide-right ray decides R", {wallAhead("W", 4, 0.5f, 20)}, wideAt4 - 10},
        {"walls on both sides cancel", {wallAhead("W", 4, -20, -0.5f), wallAhead("E", 4, 0.5f, 20)}, 0},
        {"nothing ahead", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(lone(carHeadingAhead(), c.walls));
        ctx.step();
        const AIVehicle& d = driverOf(ctx, "Car");
        EXPECT_NEAR(d.raycastSteer / kFirstStepCorrection, c.expected, 0.02f);
        EXPECT_FALSE(d.RearGear) << "no hit is close enough to block the car";
        EXPECT_FLOAT_EQ(d.AIAccel, 10.0f / 50);
    }
}

TEST(AIVehicleRays, RayReachAndSpreadScaleWithTheCarsSettings) {
    struct Case {
        const char* what;
        json driver;
        float wallZ;
        bool hits;
    };
    const Case cases[] = {
        {"the centre ray reaches 10 m", {}, 9.9f, true},
        {"and no farther", {}, 10.1f, false},
        {"rayCastLentgh 2 doubles it", {{"rayCastLentgh", 2}}, 19.9f, true},
        {"rayCastLentgh 0 casts nothing", {{"rayCastLentgh", 0}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(lone(carHeadingAhead(c.driver), {wallAhead("W", c.wallZ, -0.3f, 0.3f)}));
        ctx.step();
        EXPECT_EQ(driverOf(ctx, "Car").raycastSteer != 0, c.hits);
    }
}

// The car's own body never counts: its rays start at the bumper and the rear ray looks back through it.
TEST(AIVehicleRays, TheCarsOwnBodyIsNoObstacle) {
    SceneTestContext ctx(physicsFrames());
    ctx.loadJson(lone(carHeadingAhead({{"vehicleSpeed", 20}}), {}));
    ctx.step(5);
    const AIVehicle& d = driverOf(ctx, "Car");
    EXPECT_FALSE(d.AIBrake);
    EXPECT_FLOAT_EQ(d.AIAccel, 10.0f / 50);
}

TEST(AIVehicleRays, TheRearRayBrakesOnlyWhileMoving) {
    struct Case {
        float vehicleSpeed;
        float behind;  // metres behind the ray origin to the obstacle's near face
        bool brakes;
    };
    // The ray starts at the front bumper: 4.8 m back is 0.4 m behind the tail.
    const Case cases[] = {{3, 4.8f, true}, {0, 4.8f, false}, {3, 5.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "speed " << c.vehicleSpeed << ", obstacle " << c.behind << " m back");
        SceneTestContext ctx(physicsFrames());
        const float z = kRayPoint.z - c.behind - 0.1f;
        ctx.loadJson(lone(carHeadingAhead({{"vehicleSpeed", c.vehicleSpeed}}),
                          {box("B", {0, kRayPoint.y, z}, {1, 2, 0.2f})}));
        ctx.step();
        EXPECT_EQ(driverOf(ctx, "Car").AIBrake, c.brakes);
    }
}

TEST(AIVehicleRays, SideHitsEaseTheThrottleOnlyAboveSpeedTen) {
    struct Case {
        float vehicleSpeed;
        float accel;
    };
    // Both right rays hit: the cruise value drops by one per hitting side ray.
    for (const Case& c : {Case{10, 10.0f / 50}, Case{10.5f, 8.0f / 50}}) {
        SCOPED_TRACE(c.vehicleSpeed);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(
            lone(carHeadingAhead({{"vehicleSpeed", c.vehicleSpeed}}), {wallAhead("E", 4, 0.5f, 20)}));
        ctx.step();
        EXPECT_FLOAT_EQ(driverOf(ctx, "Car").AIAccel, c.accel);
    }
}

// A hit closer than 0.5 m: the horn once and a wait of 2..5 s without throttle, then braking for
// 3 s while something is still there, then reversing with mirrored steering until the road has been
// clear for a second.
TEST(AIVehicleRays, ACloseHitHonksWaitsBacksUpAndDrivesOnOnceClear) {
    TempDir clips;
    audio_test::writeWav(clips.path() / "horn.wav", audio_test::tone(500, 0.5));
    SceneTestContext ctx(physicsFrames());
    ctx.runtime().system<AudioSystem>()->addClipFolder(clips.path());
    json document = lone(carHeadingAhead({{"horn", "#Car_horn"}}), {wallAhead("W", 0.4f, -1.5f, -0.6f)});
    (*objectById(document, "Car"))["children"].push_back(
        {{"id", "Car_horn"},
         {"name", "Horn"},
         {"components", json::array({{{"type", "AudioSource"}, {"clip", "horn"}, {"playOnAwake", false}}})}});
    seedTrafficRandom(7);
    ctx.loadJson(document);
    AIVehicle& d = driverOf(ctx, "Car");
    AudioSource& horn = *d.horn;

    ctx.step();
    ASSERT_TRUE(d.RearGear);
    const float wait = d.waitingTime + kPhysicsStep;
    EXPECT_GE(wait, 2.0f);
    EXPECT_LE(wait, 5.0f);
    EXPECT_TRUE(horn.isPlaying());
    EXPECT_FLOAT_EQ(d.AIAccel, 0);
    EXPECT_FALSE(d.AIBrake) << "waiting is not braking";
    horn.stop();

    // The obstacle stays at 0.4 m: the wait runs down and is never drawn again, the horn stays quiet.
    ctx.step(50);
    EXPECT_NEAR(d.waitingTime, wait - 51 * kPhysicsStep, 1e-3f);
    EXPECT_FALSE(horn.isPlaying());

    ctx.stepSeconds(d.waitingTime);
    EXPECT_EQ(d.waitingTime, 0);
    ctx.step();
    EXPECT_TRUE(d.AIBrake) << "still blocked after the wait: brake before backing up";
    EXPECT_GT(d.stopTimer, 0);
    const float steerWhileWaiting = d.AISteer;
    EXPECT_GT(steerWhileWaiting, 0) << "the left hits steer the aim right";
    ctx.step(10);
    EXPECT_LT(d.AISteer, 0) << "steering mirrored (k = -40) while getting ready to reverse";

    ctx.stepSeconds(3);
    EXPECT_EQ(d.stopTimer, 3);
    EXPECT_FLOAT_EQ(d.AIAccel, 10.0f / -100);
    EXPECT_FALSE(horn.isPlaying()) << "the same manoeuvre never honks twice";

    ctx.scene().destroy(ctx.object("W"));
    ctx.step();
    ctx.stepSeconds(0.98f);
    EXPECT_TRUE(d.RearGear) << "the road has to be clear for a whole second";
    ctx.stepSeconds(0.04f);
    EXPECT_FALSE(d.RearGear);
    EXPECT_EQ(d.stopTimer, 0);
    EXPECT_FLOAT_EQ(d.AIAccel, 10.0f / 50);
}

TEST(AIVehicleRays, TheCentreRayBlocksWithinFiveMetresWhateverItsLength) {
    struct Case {
        float rayCastLentgh;
        float wallZ;
        bool blocks;
    };
    const Case cases[] = {{1, 4.9f, true}, {1, 5.1f, false}, {2, 5.1f, false}, {2, 4.9f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.rayCastLentgh << ", wall " << c.wallZ);
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(lone(carHeadingAhead({{"rayCastLentgh", c.rayCastLentgh}}),
                          {wallAhead("W", c.wallZ, -0.3f, 0.3f)}));
        ctx.step();
        const AIVehicle& d = driverOf(ctx, "Car");
        EXPECT_EQ(d.RearGear, c.blocks);
        if (c.blocks) {
            EXPECT_GE(d.waitingTime + kPhysicsStep, 5.0f);
            EXPECT_LE(d.waitingTime + kPhysicsStep, 10.0f);
        }
    }
}

TEST(AIVehicleRays, ThePlayerWithinFiveMetresOfTheRayOriginKeepsTheCarBraked) {
    struct Case {
        float sideways;  // metres from the ray origin
        bool brakes;
    };
    for (const Case& c : {Case{4.9f, true}, Case{5.0f, false}}) {
        SCOPED_TRACE(c.sideways);
        RoadFixture f;
        f.player(kRayPoint + Vec3(c.sideways, 0, 0))
            .object(carHeadingAhead())
            .object(marker("Ahead", {0, 0, 200}));
        SceneTestContext ctx(physicsFrames());
        ctx.loadJson(f.unlinked());
        for (int i = 0; i < 3; ++i) {
            ctx.step();
            const AIVehicle& d = driverOf(ctx, "Car");
            EXPECT_EQ(d.AIBrake, c.brakes);
            EXPECT_FLOAT_EQ(d.AIAccel, c.brakes ? 0 : 10.0f / 50);
        }
    }
}
