/*
 * Checks what sampling a keyframed skeletal clip writes into a pose. Each test builds a clip from
 * fixture tracks, samples it at chosen times and compares single joints with values worked out by
 * hand. The cases cover linear blending, rotation blending, stepped keys and malformed tracks.
 * Poses are made new for each sampled time or clip, so what a channel holds afterwards comes
 * either from that one call or from the pose's starting value.
 */
#include "platform/anim/SkeletalClipSample.h"
#include "platform/anim/Skeleton.h"

#include "AnimatorFixture.h"

#include <gtest/gtest.h>

using namespace animfix;

namespace {

// Angle between two rotations, degrees.
float angleBetween(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. Rounding can push it just above 1, where acos gives NaN, hence the min. The dot is
    // the cosine of half the angle: 90 degrees apart gives 0.7071, acos gives 45, doubled 90.
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return 2.0f * std::acos(d) * math::kRad2Deg;
}

TEST(SkeletalClipSample, PositionAndScaleAreLinearAndClampedOutsideTheKeys) {
    SkeletalClip::Track t = positions(0, {1, 2, 4}, {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 4, 0)});
    t.scaleTimes = {1, 3};
    t.scales = {Vec3(1), Vec3(3)};
    const SkeletalClip c = clip("Move", 4, {t});
    struct Case {
        float time;
        Vec3 position;
        float scale;
    };
    // Position and scale have their own key times. At time 3 the position is halfway between its
    // keys at 2 and 4, so y is 2, while the scale has just reached its last key.
    const Case cases[] = {
        {-5, {0, 0, 0}, 1}, {0, {0, 0, 0}, 1}, {1, {0, 0, 0}, 1}, {1.5f, {1, 0, 0}, 1.5f},
        {2, {2, 0, 0}, 2},  {3, {2, 2, 0}, 3}, {4, {2, 4, 0}, 3}, {9, {2, 4, 0}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.time);
        Pose pose(1);
        c.sample(k.time, pose);
        EXPECT_NEAR(glm::distance(pose[0].position, k.position), 0, 1e-5f);
        EXPECT_NEAR(pose[0].scale.y, k.scale, 1e-5f);
        EXPECT_EQ(pose[0].rotation, Quat(1, 0, 0, 0)) << "an unkeyed channel keeps its value";
    }
}

TEST(SkeletalClipSample, RotationTurnsTheShortWay) {
    struct Case {
        const char* what;
        Quat from, to;
        Quat half;
    };
    const Case cases[] = {
        {"plain", yaw(0), yaw(90), yaw(45)},
        // The same 90 degree turn written with the opposite sign must not go the long way round.
        {"negated key", yaw(0), -yaw(90), yaw(45)},
        {"across zero", yaw(10), yaw(350), yaw(0)},
        {"nearly equal", yaw(30), yaw(30.01f), yaw(30.005f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const SkeletalClip c = clip("Turn", 1, {rotations(0, {0, 1}, {k.from, k.to})});
        Pose pose(1);
        c.sample(0.5f, pose);
        EXPECT_LT(angleBetween(pose[0].rotation, k.half), 0.01f);
        EXPECT_NEAR(glm::length(pose[0].rotation), 1.0f, 1e-5f);
    }
    // Slerp keeps an even pace: a quarter of the way is a quarter of the angle.
    const SkeletalClip wide = clip("Wide", 1, {rotations(0, {0, 1}, {yaw(0), yaw(160)})});
    // Blending the quaternions linearly and normalizing would give about 34.5 degrees here instead
    // of 40; the wide turn makes that difference visible.
    Pose pose(1);
    wide.sample(0.25f, pose);
    EXPECT_LT(angleBetween(pose[0].rotation, yaw(40)), 0.01f);
}

TEST(SkeletalClipSample, SteppedTracksHoldEachKeyUntilTheNext) {
    SkeletalClip::Track t = positions(0, {0, 1, 2}, {Vec3(0), Vec3(5), Vec3(7)});
    t.rotationTimes = {0, 1};
    t.rotations = {yaw(0), yaw(90)};
    t.step = true;
    const SkeletalClip c = clip("Step", 2, {t});
    // A key takes over exactly at its own time: 0.99 still reads 0 and 1 already reads 5. Past the
    // last key its value stays.
    const std::pair<float, float> cases[] = {{0, 0}, {0.99f, 0}, {1, 5}, {1.5f, 5}, {2, 7}, {3, 7}};
    for (const auto& [time, x] : cases) {
        SCOPED_TRACE(time);
        Pose pose(1);
        c.sample(time, pose);
        EXPECT_FLOAT_EQ(pose[0].position.x, x);
    }
    Pose pose(1);
    // Interpolation would have turned 81 degrees by now.
    c.sample(0.9f, pose);
    EXPECT_LT(angleBetween(pose[0].rotation, yaw(0)), 0.01f);
}

TEST(SkeletalClipSample, LeavesJointsWithoutTracksAndSkipsBrokenTracks) {
    SkeletalClip::Track outside = positions(7, {0}, {Vec3(1)});             // no such joint
    SkeletalClip::Track ragged = positions(1, {0, 1, 2}, {Vec3(3, 0, 0)});  // fewer values than times
    SkeletalClip::Track zero = rotations(1, {0}, {Quat(0, 0, 0, 0)});       // no rotation at all
    const SkeletalClip c = clip("Odd", 2, {outside, ragged, zero});
    Pose pose(2);
    pose[0].position = Vec3(9, 9, 9);
    // At 1.5 the ragged track is between its second and third times, which have no values, so the
    // one value it does have is expected.
    c.sample(1.5f, pose);
    EXPECT_EQ(pose[0].position, Vec3(9, 9, 9));
    EXPECT_EQ(pose[1].position, Vec3(3, 0, 0));
    EXPECT_EQ(pose[1].rotation, Quat(1, 0, 0, 0));
}

}  // namespace
