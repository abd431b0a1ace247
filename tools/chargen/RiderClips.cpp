#include "Clips.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTau = 6.2831853f;

// The bike's touch points seen from the seat point (metres; x right, y up, z forward).
const Vec3 kGrip{0.3f, 0.1f, 0.64f};
const Vec3 kPeg{0.17f, -0.29f, -0.02f};

// How the rider sits: the back's forward lean, the sideways hang into a turn, where the feet go.
struct Seat {
    float lean = 50.0f;      // degrees the back leans forward
    float roll = 0.0f;       // degrees towards the rider's right (+) or left (-)
    float slide = 0.0f;      // hips slid across the seat, metres (+ right)
    float rise = 0.0f;       // hips lifted off the seat
    float headPitch = 6.0f;  // the head's world pitch (positive: looking down)
    float headYaw = 0.0f;    // looking round (+ over the right shoulder)
    float backYaw = 0.0f;    // the chest turned with the head
    Vec3 footL{-kPeg.x, kPeg.y, kPeg.z}, footR = kPeg;
    float kneeOut = 0.15f;  // knees pointing out from the tank
    float kneeOutL = 0, kneeOutR = 0;
    Vec3 gripL{-kGrip.x, kGrip.y, kGrip.z}, gripR = kGrip;
    float elbowOut = 0.5f;
    float footPitch = 20.0f;
};

Pose seated(const Skeleton21& k, const Seat& s) {
    Pose pose;
    pose.hips = Vec3(s.slide, s.rise, 0);
    pose.rotation[kHips] = rotZ(-s.roll * 0.45f) * rotX(s.lean * 0.3f);
    pose.rotation[kSpine] = rotY(s.backYaw * 0.4f) * rotZ(-s.roll * 0.35f) * rotX(s.lean * 0.38f);
    pose.rotation[kChest] = rotY(s.backYaw * 0.6f) * rotZ(-s.roll * 0.2f) * rotX(s.lean * 0.32f);
    // The shoulders reach forward a little towards the bars.
    pose.rotation[kShoulderL] = rotY(-8.0f);
    pose.rotation[kShoulderR] = rotY(8.0f);
    for (int side : {-1, 1}) {
        const bool left = side < 0;
        const Vec3 grip = left ? s.gripL : s.gripR;
        const int upperArm = left ? kUpperArmL : kUpperArmR;
        reach(k, pose, upperArm, grip - Vec3(0, 0, 0.03f), Vec3(s.elbowOut * side, -1.0f, -0.4f));
        setWorldRotation(pose, upperArm + 2, rotX(-75.0f) * rotY(-side * 90.0f));  // palms down on the grips

        const Vec3 foot = left ? s.footL : s.footR;
        const int upperLeg = left ? kUpperLegL : kUpperLegR;
        const float out = s.kneeOut + (left ? s.kneeOutL : s.kneeOutR);
        reach(k, pose, upperLeg, foot, Vec3(out * side, 0.6f, 1.0f));
        setWorldRotation(pose, upperLeg + 2, rotY(-side * 6.0f) * rotX(s.footPitch));
    }
    const Quat chest = worldRotation(pose, kChest);
    const Quat head = rotY(s.headYaw) * rotZ(-s.roll * 0.3f) * rotX(s.headPitch);
    setWorldRotation(pose, kNeck, glm::slerp(chest, head, 0.55f));
    setWorldRotation(pose, kHead, head);
    return pose;
}

}  // namespace

Pose riderSeat(const Skeleton21& k) { return seated(k, Seat{}); }

std::vector<PoseClip> riderClips(const Skeleton21& k) {
    std::vector<PoseClip> clips;
    clips.push_back(keyClip("Ride", 2.0f, 8, true, [&](float t) {
        Seat s;  // easy cruising: the body rocks gently with the road, the head looks about
        const float w = std::sin(kTau * t / 2.0f);
        s.lean += 1.5f * w;
        s.headYaw = 6.0f * std::sin(kTau * t / 2.0f + 0.7f);
        s.headPitch += 2.0f * w;
        return seated(k, s);
    }));
    clips.push_back(keyClip("RideFast", 1.0f, 6, true, [&](float t) {
        Seat s;  // tucked behind the screen, elbows and knees in
        s.lean = 68.0f + 1.0f * std::sin(kTau * t);
        s.headPitch = -12.0f;
        s.kneeOut = 0.02f;
        s.elbowOut = 0.15f;
        s.footL = Vec3(-0.15f, -0.27f, -0.08f);
        s.footR = Vec3(0.15f, -0.27f, -0.08f);
        s.footPitch = 32.0f;
        s.slide = 0;
        s.rise = -0.01f;
        return seated(k, s);
    }));
    for (const auto& [name, right] : {std::pair{"LeanLeft", -1.0f}, std::pair{"LeanRight", 1.0f}}) {
        clips.push_back(keyClip(name, 2.0f, 8, true, [&, r = right](float t) {
            Seat s;  // hanging off into the turn, the inside knee out
            s.lean = 54.0f + 1.0f * std::sin(kTau * t / 2.0f);
            s.roll = 22.0f * r;
            s.slide = 0.07f * r;
            s.headPitch = 4.0f;
            if (r < 0)
                s.kneeOutL = 0.9f;
            else
                s.kneeOutR = 0.9f;
            return seated(k, s);
        }));
    }
    clips.push_back(keyClip("Airborne", 1.0f, 6, true, [&](float t) {
        Seat s;  // off the seat, knees drawn up, arms braced straight
        const float w = std::sin(kTau * t);
        s.lean = 36.0f + 2.0f * w;
        s.rise = 0.05f;
        s.footL = Vec3(-0.19f, -0.22f + 0.01f * w, 0.03f);
        s.footR = Vec3(0.19f, -0.22f - 0.01f * w, 0.03f);
        s.kneeOut = 0.3f;
        s.elbowOut = 0.9f;
        s.headPitch = 14.0f;
        s.footPitch = 10.0f;
        return seated(k, s);
    }));
    clips.push_back(keyClip("Reverse", 1.4f, 14, true, [&](float t) {
        Seat s;  // sat up, looking back over the right shoulder, paddling the ground with both feet
        s.lean = 14.0f;
        s.headYaw = 70.0f;
        s.backYaw = 22.0f;
        s.headPitch = 10.0f;
        s.footPitch = 5.0f;
        s.kneeOut = 0.25f;
        for (int side : {-1, 1}) {
            const float q = std::fmod(t / 1.4f + (side < 0 ? 0.0f : 0.5f), 1.0f);
            float z, y;
            if (q < 0.55f) {  // on the ground, pushing the bike back: the foot moves forward
                const float a = q / 0.55f;
                z = -0.06f + 0.34f * a;
                y = -0.8f;
            } else {  // lifted and carried back
                const float a = (q - 0.55f) / 0.45f;
                z = 0.28f - 0.34f * a;
                y = -0.8f + 0.12f * std::sin(3.14159265f * a);
            }
            (side < 0 ? s.footL : s.footR) = Vec3(0.24f * side, y, z);
        }
        return seated(k, s);
    }));
    return clips;
}
