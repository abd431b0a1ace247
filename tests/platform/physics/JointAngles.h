#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace physics_test {

// The rotation of a joint's object relative to its connected body's object (or the world).
inline Quat jointRelative(const CharacterJoint& j) {
    const Quat own = j.transform().rotation();
    const Rigidbody* other = j.connectedBody.get();
    const Quat base = other ? other->transform().rotation() : Quat(1, 0, 0, 0);
    return glm::inverse(base) * own;
}

// Twist about the joint's axis, swing 1 about its swing axis and swing 2 about the third, in
// degrees, away from `rest` (jointRelative when the joint was made), worked out from the objects'
// poses alone: the rotation in the joint's frame is swing 2 · swing 1 · twist (twist first).
inline Vec3 jointAngles(const CharacterJoint& j, const Quat& rest) {
    const Vec3 x = glm::normalize(j.axis);
    const Vec3 y = glm::normalize(j.swingAxis - x * glm::dot(x, j.swingAxis));
    const glm::mat3 frame(x, y, glm::cross(x, y));
    const glm::mat3 r = glm::transpose(frame) * glm::mat3_cast(glm::inverse(rest) * jointRelative(j)) * frame;
    // Its inverse is Rx(-a) · Ry(-b) · Rz(-c); glm indexes [column][row].
    const glm::mat3 m = glm::transpose(r);
    const float a = std::atan2(-m[2][1], m[2][2]);
    const float b = std::asin(std::clamp(m[2][0], -1.0f, 1.0f));
    const float c = std::atan2(-m[1][0], m[0][0]);
    return -glm::degrees(Vec3(a, b, c));
}

}  // namespace physics_test
