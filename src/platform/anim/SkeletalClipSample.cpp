/*
 * Evaluates a clip's tracks at a moment in time and writes the result into a pose.
 * `SkeletalClip::sample` runs `sampleTrack` per track, which finds the surrounding keys with
 * `findSpan` and blends them, vectors linearly and rotations through `slerpShortest`. The incoming
 * pose serves as the base, so joints and channels without keys come out as they went in.
 */
#include "platform/anim/SkeletalClipSample.h"

#include <algorithm>
#include <cmath>

namespace {

// The key pair around `time` and the fraction between them; clamped outside the keys.
struct KeySpan {
    std::size_t from = 0, to = 0;
    float f = 0;
};

KeySpan findSpan(const std::vector<float>& times, std::size_t count, float time, bool step) {
    KeySpan s;
    if (count <= 1 || time <= times[0]) return s;
    if (time >= times[count - 1]) {
        s.from = s.to = count - 1;
        return s;
    }
    const auto end = times.begin() + static_cast<std::ptrdiff_t>(count);
    const std::size_t next =
        static_cast<std::size_t>(std::upper_bound(times.begin(), end, time) - times.begin());
    s.from = next - 1;
    s.to = next;
    const float span = times[s.to] - times[s.from];
    s.f = step || span <= 0 ? 0.0f : (time - times[s.from]) / span;
    if (step) s.to = s.from;
    return s;
}

Vec3 sampleVec(const std::vector<float>& times, const std::vector<Vec3>& values, float time, bool step,
               const Vec3& fallback) {
    const std::size_t count = std::min(times.size(), values.size());
    if (count == 0) return fallback;
    const KeySpan s = findSpan(times, count, time, step);
    return values[s.from] + (values[s.to] - values[s.from]) * s.f;
}

// A zero quaternion in a broken file reads as no rotation rather than NaN.
Quat unit(const Quat& q) {
    const float len = glm::length(q);
    return len > 1e-12f ? q / len : Quat(1, 0, 0, 0);
}

}  // namespace

Quat slerpShortest(const Quat& a, const Quat& bIn, float f) {
    Quat b = bIn;
    float cosAngle = glm::dot(a, b);
    // q and -q are the same rotation; flipping one end keeps the blend from going the long way
    // round.
    if (cosAngle < 0) {
        b = -b;
        cosAngle = -cosAngle;
    }
    Quat out;
    if (cosAngle > 0.98f) {
        // Rotations less than 23 degrees apart (neighbouring keys of a clip, mostly): the normalised
        // lerp stays within 0.015 degrees of the arc and spares the sines, which would lose precision
        // near 0 anyway.
        out =
            Quat(a.w + (b.w - a.w) * f, a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
    } else {
        // For unit inputs the cosine is at most 0.98 here, so `s` is at least about 0.199 and the
        // divisions stay well away from zero. At a right angle with f 0.5, both weights are 0.707.
        const float angle = std::acos(std::min(cosAngle, 1.0f));
        const float s = std::sin(angle);
        const float wa = std::sin((1 - f) * angle) / s;
        const float wb = std::sin(f * angle) / s;
        out = Quat(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb);
    }
    const float len = glm::length(out);
    return len > 0 ? out / len : a;
}

JointPose sampleTrack(const SkeletalClip::Track& t, float time, const JointPose& base) {
    JointPose out = base;
    out.position = sampleVec(t.positionTimes, t.positions, time, t.step, base.position);
    out.scale = sampleVec(t.scaleTimes, t.scales, time, t.step, base.scale);
    const std::size_t count = std::min(t.rotationTimes.size(), t.rotations.size());
    if (count > 0) {
        const KeySpan s = findSpan(t.rotationTimes, count, time, t.step);
        out.rotation = s.from == s.to
                           ? unit(t.rotations[s.from])
                           : slerpShortest(unit(t.rotations[s.from]), unit(t.rotations[s.to]), s.f);
    }
    return out;
}

void SkeletalClip::sample(float time, Pose& pose) const {
    for (const Track& t : tracks) {
        if (t.joint < 0 || static_cast<std::size_t>(t.joint) >= pose.size()) continue;
        JointPose& j = pose[static_cast<std::size_t>(t.joint)];
        // Two tracks may share a joint, one stepped and one not. Each starts from what the
        // previous one left, so their channels add up.
        j = sampleTrack(t, time, j);
    }
}
