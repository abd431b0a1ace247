#pragma once

#include "platform/core/Math.h"

#include <cmath>

// The interpolation helpers the riding model, its camera and its controls share. Angles in degrees.
namespace bikemath {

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

}  // namespace bikemath
