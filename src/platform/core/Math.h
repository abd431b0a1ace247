#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear colour with alpha, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
};

namespace math {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Builds a rotation from Euler angles in degrees: x pitch, y yaw, z roll; roll is applied first,
// then pitch, then yaw (rotation = yaw * pitch * roll).
Quat fromEuler(const Vec3& degrees);

// The inverse of fromEuler, each angle wrapped into 0..360 degrees.
Vec3 toEuler(const Quat& rotation);

// Wraps an angle in degrees into 0..360.
float wrapDegrees(float degrees);

} // namespace math
