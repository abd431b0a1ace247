#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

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

// The interpolation helpers game code shares (riding model, cameras, traffic). Angles in degrees.
// a + (b - a) * f with f clamped to 0..1.
inline float lerp(float a, float b, float f) { return a + (b - a) * math::clamp01(f); }

// Wraps x into 0..length.
inline float repeat(float x, float length) {
    return std::clamp(x - std::floor(x / length) * length, 0.0f, length);
}

// Shortest signed difference from `from` to `to`, in -180..180.
inline float deltaAngle(float from, float to) {
    float d = repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Like lerp, along the shorter way around the circle.
inline float lerpAngle(float a, float b, float f) { return a + deltaAngle(a, b) * math::clamp01(f); }

// Moves `current` toward `target` by at most `maxDelta` without passing it.
inline float moveToward(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Critically damped spring toward `target`; `velocity` carries the state between calls.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0.0f;
    }
    return out;
}

// smoothDamp along the shorter arc.
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt);
}


} // namespace math
