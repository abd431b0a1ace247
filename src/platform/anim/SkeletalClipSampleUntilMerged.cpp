// Stands in for the clip sampler until the animator's lands; removed then.
#include "platform/anim/Skeleton.h"

#include <algorithm>

namespace {

// Writes the blended value to `out`, or returns false and leaves it alone when there are no keys
// or the counts differ. Times outside the keys take the first or last value.
template <class T, class Mix>
bool keyAt(const std::vector<float>& times, const std::vector<T>& values, float t, bool step, Mix mix,
           T& out) {
    if (times.empty() || values.size() != times.size()) return false;
    const auto it = std::upper_bound(times.begin(), times.end(), t);
    if (it == times.begin()) return out = values.front(), true;
    if (it == times.end()) return out = values.back(), true;
    // Here key i is the first one later than `t`. With keys at 0, 2 and 4 and t 3, i is 2 and f is
    // 0.5; a stepped track keeps f at 0 and so holds key i - 1.
    const auto i = static_cast<std::size_t>(it - times.begin());
    const float span = times[i] - times[i - 1];
    const float f = step || span <= 0 ? 0.0f : (t - times[i - 1]) / span;
    out = mix(values[i - 1], values[i], f);
    return true;
}

}  // namespace

// Channels that `keyAt` turns down keep the value already in the pose.
void SkeletalClip::sample(float time, Pose& pose) const {
    for (const Track& t : tracks) {
        if (t.joint < 0 || static_cast<std::size_t>(t.joint) >= pose.size()) continue;
        JointPose& p = pose[static_cast<std::size_t>(t.joint)];
        auto lerp = [](const Vec3& a, const Vec3& b, float f) { return a + (b - a) * f; };
        keyAt(t.positionTimes, t.positions, time, t.step, lerp, p.position);
        keyAt(
            t.rotationTimes, t.rotations, time, t.step,
            [](const Quat& a, const Quat& b, float f) { return glm::slerp(a, b, f); }, p.rotation);
        keyAt(t.scaleTimes, t.scales, time, t.step, lerp, p.scale);
    }
}
