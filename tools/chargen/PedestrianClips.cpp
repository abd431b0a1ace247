#include "Clips.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.2831853f;

float wrap01(float x) { return x - std::floor(x); }
float ease(float t) { return t * t * (3 - 2 * t); }

// How one kind of stepping looks: the cycle in place, its feet, hips, body and arms.
struct Gait {
    float period = 1.0f;       // seconds per two steps
    float stride = 0.3f;       // the ankle's travel either side of the hip
    float stance = 0.6f;       // share of the cycle a foot is down
    float lift = 0.12f;        // swing foot's rise
    float bob = 0.04f;         // hips' drop at the double support
    float hipsDrop = 0.0f;     // hips lower than standing (crouch)
    float lean = 3.0f;         // forward lean of the back, degrees
    float twist = 5.0f;        // pelvis turn with the stepping leg, degrees
    float armSwing = 18.0f;    // degrees
    float armForward = 0.0f;   // arms' mean forward angle
    float elbow = 14.0f;       // mean forearm bend
    float elbowSwing = 10.0f;  // extra bend as the arm comes forward
    float turn = 0.0f;         // -1 turning left .. 1 right: lean and look into the turn
    float stanceWidth = 0.0f;  // feet wider than the hips
};

// Arms hanging from the A-pose to the sides of the body.
void hangArms(Pose& pose, float swingL, float swingR, float elbowL, float elbowR, float out) {
    pose.rotation[kUpperArmL] = rotX(swingL) * rotZ(7.0f - out);
    pose.rotation[kUpperArmR] = rotX(swingR) * rotZ(-7.0f + out);
    pose.rotation[kLowerArmL] = rotX(-elbowL);
    pose.rotation[kLowerArmR] = rotX(-elbowR);
    pose.rotation[kHandL] = rotX(-6.0f) * rotY(8.0f);
    pose.rotation[kHandR] = rotX(-6.0f) * rotY(-8.0f);
}

// Puts one foot at `ankle` (character space) pitched by `pitch` degrees (positive: toes down) and lets
// the toes bend to stay on the ground.
void placeFoot(const Skeleton21& k, Pose& pose, int side, const Vec3& ankle, float pitch, float yaw) {
    const int upper = side < 0 ? kUpperLegL : kUpperLegR;
    const Vec3 pole = rotY(yaw) * Vec3(0.08f * side, 0.0f, 1.0f);
    reach(k, pose, upper, ankle, pole);
    setWorldRotation(pose, upper + 2, rotY(yaw) * rotX(pitch));
    pose.rotation[upper + 3] = rotX(-std::max(0.0f, pitch) * 0.75f);
}

// The head looks level (and into a turn) whatever the back does.
void levelHead(Pose& pose, float yaw, float pitch = 0) {
    const Quat chest = worldRotation(pose, kChest);
    const Quat want = rotY(yaw) * rotX(pitch);
    setWorldRotation(pose, kNeck, glm::slerp(chest, want, 0.5f));
    setWorldRotation(pose, kHead, want);
}

Pose gaitPose(const Skeleton21& k, const Gait& g, float time, float armsOut) {
    const float p = wrap01(time / g.period);
    const float ankle = k.ankleHeight();
    const Vec3 standing = k.offset[kHips];
    Pose pose;
    pose.hips = standing - Vec3(0, g.hipsDrop + 0.005f + g.bob * (0.5f + 0.5f * std::cos(2 * kTau * p)), 0);

    const float twist = g.twist * std::cos(kTau * p);
    const float roll = -2.5f * std::sin(kTau * p) * (g.bob > 0 ? 1.0f : 0.0f);
    const float turnRoll = 7.0f * -g.turn;
    const float leanPitch = g.lean;
    pose.rotation[kHips] =
        rotY(twist + g.turn * 6.0f) * rotZ(roll + turnRoll * 0.4f) * rotX(leanPitch * 0.3f);
    pose.rotation[kSpine] =
        rotY(-twist * 0.5f) * rotZ(-roll * 0.6f + turnRoll * 0.3f) * rotX(leanPitch * 0.35f);
    pose.rotation[kChest] = rotY(-twist * 0.7f) * rotZ(turnRoll * 0.2f) * rotX(leanPitch * 0.35f);

    const float cl = std::cos(kTau * p);  // +1: left leg forward, left arm back
    const float forwardL = 0.5f - 0.5f * cl, forwardR = 0.5f + 0.5f * cl;
    hangArms(pose, g.armForward + g.armSwing * cl, g.armForward - g.armSwing * cl,
             g.elbow + g.elbowSwing * forwardL, g.elbow + g.elbowSwing * forwardR,
             armsOut + std::abs(g.turn) * 4.0f);

    const float yaw = g.turn * 8.0f;
    for (int side : {-1, 1}) {
        const float q = wrap01(p + (side < 0 ? 0.0f : 0.5f));
        const float hipX = k.offset[kUpperLegR].x * side + g.stanceWidth * side;
        float z, y, pitch;
        if (q < g.stance) {  // planted: the foot slides back under the body
            const float s = q / g.stance;
            z = g.stride * (1 - 2 * s);
            const float heel = std::max(0.0f, (s - 0.65f) / 0.35f);
            y = ankle + 0.018f * (1 - std::min(1.0f, s * 6)) + 0.07f * heel * heel;
            pitch = -12.0f * (1 - std::min(1.0f, s * 5)) + 32.0f * heel * heel;
        } else {  // swinging forward, lifted in the middle
            const float s = (q - g.stance) / (1 - g.stance);
            z = -g.stride + 2 * g.stride * ease(s);
            y = ankle + 0.07f * (1 - s) + 0.018f * s + g.lift * std::sin(kPi * s);
            pitch = 32.0f * (1 - ease(s)) - 12.0f * ease(s);
        }
        // Feet follow the turn a little, the inner one stepping shorter.
        const float inner = 1.0f - 0.25f * std::max(0.0f, -g.turn * side);
        const Vec3 target = rotY(yaw) * Vec3(hipX, 0, z * inner) + Vec3(0, y, 0);
        placeFoot(k, pose, side, target, pitch, yaw);
    }
    levelHead(pose, g.turn * 18.0f, g.lean * 0.2f);
    return pose;
}

Pose idlePose(const Skeleton21& k, float t, float crouch, float armsOut) {
    const float breath = std::sin(kTau * t / 4.0f * 1.0f * 2.0f);  // two breaths per loop
    const float shift = std::sin(kTau * t / 4.0f);                 // weight from leg to leg
    const float ankle = k.ankleHeight();
    Pose pose;
    pose.hips = k.offset[kHips] - Vec3(0, 0.006f + crouch * 0.34f + 0.004f * (1 + breath) * 0.5f, 0);
    const float lean = crouch * 28.0f;
    pose.rotation[kHips] = rotZ(2.2f * shift * (1 - crouch)) * rotX(lean * 0.45f);
    pose.rotation[kSpine] = rotZ(-1.4f * shift) * rotX(lean * 0.3f + 1.0f * breath);
    pose.rotation[kChest] = rotX(lean * 0.25f - 1.6f * breath) * rotZ(-0.6f * shift);
    const float armFwd = -22.0f * crouch;
    hangArms(pose, armFwd + 1.5f * breath, armFwd - 1.5f * breath, 10.0f + 25.0f * crouch + 1.5f * breath,
             10.0f + 25.0f * crouch - 1.5f * breath, armsOut - 4.0f * crouch);
    for (int side : {-1, 1}) {
        const float x = (k.offset[kUpperLegR].x + 0.02f + 0.04f * crouch) * side;
        const float z = crouch > 0 ? (side < 0 ? 0.1f : -0.06f) : (side < 0 ? 0.03f : -0.02f);
        placeFoot(k, pose, side, Vec3(x, ankle, z), 0.0f, side * 6.0f);
    }
    const float look = 5.0f * std::sin(kTau * t / 4.0f + 1.2f);
    levelHead(pose, look, 2.0f + crouch * -6.0f);
    return pose;
}

// Rising from a take-off into a tuck, arms thrown up.
Pose jumpPose(const Skeleton21& k, float t, float armsOut) {
    const float s = ease(std::clamp(t / 0.5f, 0.0f, 1.0f));
    const float ankle = k.ankleHeight();
    Pose pose;
    pose.hips = k.offset[kHips];
    pose.rotation[kHips] = rotX(6.0f * s);
    pose.rotation[kSpine] = rotX(-4.0f + 8.0f * s);
    pose.rotation[kChest] = rotX(-3.0f + 6.0f * s);
    hangArms(pose, -70.0f + 25.0f * s, -70.0f + 25.0f * s, 20.0f + 25.0f * s, 20.0f + 25.0f * s,
             10.0f + armsOut);
    for (int side : {-1, 1}) {
        const float x = (k.offset[kUpperLegR].x + 0.01f) * side;
        const Vec3 from(x, ankle - 0.04f, side < 0 ? -0.02f : 0.04f);
        const Vec3 to(x, ankle + 0.26f + (side < 0 ? 0.04f : 0.0f), side < 0 ? 0.02f : -0.1f);
        placeFoot(k, pose, side, from + (to - from) * s, 35.0f - 15.0f * s, 0);
    }
    levelHead(pose, 0, -6.0f * (1 - s));
    return pose;
}

// Dropping: legs reaching for the ground, arms out for balance, flailing a little.
Pose fallPose(const Skeleton21& k, float t) {
    const float wave = std::sin(kTau * t * 1.5f);
    const float ankle = k.ankleHeight();
    const float open = ease(std::clamp(t / 0.4f, 0.0f, 1.0f));
    Pose pose;
    pose.hips = k.offset[kHips];
    pose.rotation[kHips] = rotX(-4.0f * open);
    pose.rotation[kSpine] = rotX(2.0f) * rotZ(2.0f * wave);
    pose.rotation[kChest] = rotX(-4.0f * open);
    pose.rotation[kUpperArmL] = rotX(-25.0f - 10.0f * wave) * rotZ(-(15.0f + 32.0f * open) + 6.0f * wave);
    pose.rotation[kUpperArmR] = rotX(-25.0f + 10.0f * wave) * rotZ(15.0f + 32.0f * open + 6.0f * wave);
    pose.rotation[kLowerArmL] = rotX(-30.0f);
    pose.rotation[kLowerArmR] = rotX(-30.0f);
    for (int side : {-1, 1}) {
        const float x = (k.offset[kUpperLegR].x + 0.05f * open) * side;
        const float z = side < 0 ? 0.14f * open : -0.06f * open;
        placeFoot(k, pose, side, Vec3(x, ankle + 0.1f * open + 0.02f * wave * side, z), 15.0f, 0);
    }
    levelHead(pose, 0, 12.0f * open);
    return pose;
}

}  // namespace

std::vector<PoseClip> pedestrianClips(const Skeleton21& k, float armsOut) {
    const float h = k.offset[kHips].y / 0.95f;  // the look's height against the average
    std::vector<PoseClip> clips;
    clips.push_back(keyClip("Idle", 4.0f, 16, true, [&](float t) { return idlePose(k, t, 0, armsOut); }));

    Gait walk;  // about 1.4 m/s: two steps a second
    walk.stride = 0.3f * h;
    walk.bob = 0.035f * h;
    clips.push_back(
        keyClip("Walk", walk.period, 12, true, [&](float t) { return gaitPose(k, walk, t, armsOut); }));

    Gait run;
    run.period = 0.68f;
    run.stride = 0.36f * h;
    run.stance = 0.38f;
    run.lift = 0.3f * h;
    run.bob = 0.05f * h;
    run.hipsDrop = 0.06f * h;
    run.lean = 12.0f;
    run.twist = 8.0f;
    run.armSwing = 38.0f;
    run.armForward = -8.0f;
    run.elbow = 75.0f;
    run.elbowSwing = 20.0f;
    clips.push_back(
        keyClip("Run", run.period, 10, true, [&](float t) { return gaitPose(k, run, t, armsOut); }));

    for (const auto& [name, turn] : {std::pair{"TurnLeft", -1.0f}, std::pair{"TurnRight", 1.0f}}) {
        Gait g = walk;
        g.turn = turn;
        g.stride = 0.26f * h;
        g.stanceWidth = 0.02f;
        clips.push_back(
            keyClip(name, g.period, 12, true, [&](float t) { return gaitPose(k, g, t, armsOut); }));
    }

    clips.push_back(
        keyClip("CrouchIdle", 4.0f, 16, true, [&](float t) { return idlePose(k, t, 1, armsOut); }));
    Gait crouch;
    crouch.period = 1.2f;
    crouch.stride = 0.22f * h;
    crouch.stance = 0.62f;
    crouch.lift = 0.1f * h;
    crouch.bob = 0.015f * h;
    crouch.hipsDrop = 0.32f * h;
    crouch.lean = 30.0f;
    crouch.twist = 4.0f;
    crouch.armSwing = 12.0f;
    crouch.armForward = -25.0f;
    crouch.elbow = 35.0f;
    crouch.stanceWidth = 0.04f;
    clips.push_back(keyClip("CrouchWalk", crouch.period, 12, true,
                            [&](float t) { return gaitPose(k, crouch, t, armsOut); }));

    clips.push_back(keyClip("Jump", 0.5f, 5, false, [&](float t) { return jumpPose(k, t, armsOut); }));
    clips.push_back(keyClip("Fall", 1.0f, 8, false, [&](float t) { return fallPose(k, t); }));
    return clips;
}
