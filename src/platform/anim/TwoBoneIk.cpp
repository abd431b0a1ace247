#include "platform/anim/TwoBoneIk.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTiny = 1e-6f;  // metres; shorter counts as no length

// Any unit vector at right angles to unit `v`.
Vec3 anyPerpendicular(const Vec3& v) {
    const Vec3 axis = std::abs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    return glm::normalize(glm::cross(v, axis));
}

// The part of `v` at right angles to unit `u`, as a unit vector; zero when there is none.
Vec3 perpendicularPart(const Vec3& v, const Vec3& u) {
    const Vec3 p = v - u * glm::dot(v, u);
    const float len = glm::length(p);
    return len > kTiny ? p / len : Vec3(0.0f);
}

}  // namespace

Quat rotationBetween(const Vec3& from, const Vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (!(lf > kTiny) || !(lt > kTiny)) return Quat(1, 0, 0, 0);
    const Vec3 a = from / lf, b = to / lt;
    const float d = glm::dot(a, b);
    if (d > 1.0f - 1e-7f) return Quat(1, 0, 0, 0);
    if (d < -1.0f + 1e-7f) {
        const Vec3 axis = anyPerpendicular(a);
        return Quat(0, axis.x, axis.y, axis.z);
    }
    const Vec3 c = glm::cross(a, b);
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

TwoBoneTurns solveTwoBoneIk(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& target,
                            const Vec3& bendHint) {
    TwoBoneTurns out;
    auto finite = [](const Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!finite(a) || !finite(b) || !finite(c) || !finite(target)) return out;
    const float l1 = glm::length(b - a), l2 = glm::length(c - b);
    if (!(l1 > kTiny) || !(l2 > kTiny)) {
        // Nothing to bend: at most point the whole limb at the target.
        out.upper = rotationBetween(c - a, target - a);
        return out;
    }
    const Vec3 toTarget = target - a;
    const float distance = glm::length(toTarget);
    Vec3 u;
    if (distance > kTiny)
        u = toTarget / distance;
    else if (glm::length(c - a) > kTiny)
        u = glm::normalize(c - a);
    else
        u = anyPerpendicular(glm::length(bendHint) > kTiny ? glm::normalize(bendHint) : Vec3(0, 1, 0));

    // The bend plane: the lower joint's side of the line towards the target, as animated.
    Vec3 side = perpendicularPart(b - a, u);
    if (side == Vec3(0.0f)) side = perpendicularPart(bendHint, u);
    if (side == Vec3(0.0f)) side = anyPerpendicular(u);

    const float reach = std::clamp(distance, std::max(std::abs(l1 - l2), kTiny), l1 + l2);
    const float cosUpper = std::clamp((l1 * l1 + reach * reach - l2 * l2) / (2.0f * l1 * reach), -1.0f, 1.0f);
    const float sinUpper = std::sqrt(std::max(0.0f, 1.0f - cosUpper * cosUpper));
    const Vec3 newLower = a + u * (l1 * cosUpper) + side * (l1 * sinUpper);
    const Vec3 newEnd = a + u * reach;

    out.upper = rotationBetween(b - a, newLower - a);
    out.lower = rotationBetween(out.upper * (c - b), newEnd - newLower);
    return out;
}
