#include "level/AutopilotDriver.h"

#include <algorithm>
#include <cmath>

namespace {
Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
float cross(const Vec2& a, const Vec2& b) { return a.x * b.y - a.y * b.x; }
constexpr float kRad2Deg = 57.29578f;
constexpr float kShiftStep = 0.05f;  // metres of side shift per update
}  // namespace

void PathFollower::setPath(std::vector<Vec3> points) {
    points_ = std::move(points);
    flat_.clear();
    at_.clear();
    cornerLimit_.clear();
    float s = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        flat_.push_back(flat(points_[i]));
        if (i > 0) s += glm::length(flat_[i] - flat_[i - 1]);
        at_.push_back(s);
    }
    for (std::size_t i = 0; i < flat_.size(); ++i) {
        float limit = cruiseSpeed;
        if (i > 0 && i + 1 < flat_.size()) {
            const Vec2 a = flat_[i] - flat_[i - 1], b = flat_[i + 1] - flat_[i];
            if (glm::length(a) > 0.01f && glm::length(b) > 0.01f) {
                const float turn =
                    std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) *
                    kRad2Deg;
                // Gentle bends keep the pace; a right angle takes cornerSpeed; a turn back, less.
                limit = turn < 12 ? cruiseSpeed
                                  : std::max(2.5f, cruiseSpeed - (cruiseSpeed - cornerSpeed) * turn / 90);
            }
        }
        cornerLimit_.push_back(limit);
    }
    segment_ = 0;
    s_ = 0;
    remaining_ = at_.empty() ? 0 : at_.back();
}

void PathFollower::locate(const Vec2& p) {
    // Forward from the last place only, within a few segments, so that a path crossing itself or
    // folding back does not make the bike jump along it.
    float best = 1e30f;
    std::size_t bestSegment = segment_;
    float bestS = s_;
    const std::size_t last = std::min(flat_.size() - 1, segment_ + 4);
    for (std::size_t i = segment_; i < last; ++i) {
        const Vec2 a = flat_[i], ab = flat_[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(p - (a + ab * t));
        if (d < best - 0.01f) {
            best = d;
            bestSegment = i;
            bestS = at_[i] + std::sqrt(len2) * t;
        }
    }
    segment_ = bestSegment;
    s_ = std::max(s_, bestS);
    offPath_ = best;
    remaining_ = at_.back() - s_;
}

Vec2 PathFollower::pointAt(float s) const {
    if (flat_.empty()) return {0, 0};
    if (s >= at_.back()) return flat_.back();
    if (s <= 0) return flat_.front();
    const auto it = std::upper_bound(at_.begin(), at_.end(), s);
    const std::size_t i = static_cast<std::size_t>(std::max<long>(0, it - at_.begin() - 1));
    const float len = at_[i + 1] - at_[i];
    const float t = len > 1e-6f ? (s - at_[i]) / len : 0.0f;
    return flat_[i] + (flat_[i + 1] - flat_[i]) * t;
}

Vec2 PathFollower::directionAt(float s) const {
    if (flat_.size() < 2) return {0, 1};
    const auto it = std::upper_bound(at_.begin(), at_.end(), std::clamp(s, 0.0f, at_.back()));
    std::size_t i = static_cast<std::size_t>(std::max<long>(0, it - at_.begin() - 1));
    // Past the last point, the last segment's direction; skip points standing on each other.
    i = std::min(i, flat_.size() - 2);
    for (std::size_t k = i; k + 1 < flat_.size(); ++k)
        if (glm::length(flat_[k + 1] - flat_[k]) > 1e-3f) return glm::normalize(flat_[k + 1] - flat_[k]);
    return {0, 1};
}

float PathFollower::allowedSpeed(float s) const {
    float v = cruiseSpeed;
    for (std::size_t i = 0; i < at_.size(); ++i) {
        if (at_[i] < s) continue;
        v = std::min(v, std::sqrt(cornerLimit_[i] * cornerLimit_[i] + 2 * braking * (at_[i] - s)));
    }
    const float toEnd = at_.back() - s;
    return std::min(v, std::max(creepSpeed, std::sqrt(2 * stopBraking * toEnd)));
}

RideCommand PathFollower::update(const Vec3& position, const Vec3& forward, float speed,
                                 const BikeGeometry& bike) {
    RideCommand c;
    if (flat_.size() < 2) return c;
    const Vec2 p = flat(position);
    locate(p);

    const float v = std::max(0.0f, speed);
    const float lookahead = std::clamp(2.5f + 0.55f * v, 3.5f, 11.0f);
    // Sideways to the target shift a little every update, so that a pass is a lane change.
    shiftNow_ += std::clamp(shift_ - shiftNow_, -kShiftStep, kShiftStep);
    const Vec2 ahead = directionAt(s_ + lookahead);
    const Vec2 target = pointAt(s_ + lookahead) + Vec2(ahead.y, -ahead.x) * shiftNow_;
    Vec2 heading = flat(forward);
    if (glm::length(heading) < 1e-4f) heading = {0, 1};
    heading = glm::normalize(heading);
    const Vec2 to = target - p;
    const float dist = std::max(glm::length(to), 0.5f);
    // Angle from the heading to the target; the world's right of a heading (x, z) is (z, -x), so a
    // target to the right gives a negative cross product.
    const float alpha = std::atan2(-cross(heading, to), glm::dot(heading, to));
    const float delta = std::atan(2 * bike.wheelBase * std::sin(alpha) / dist) * kRad2Deg;
    // The riding model takes the wheel's lock down with speed (in its speed unit, m/s times 2.7).
    const float lock = bike.maxSteer / std::clamp(speed * 2.7f / 30, 1.0f, 30.0f);
    c.steer = std::clamp(delta / std::max(lock, 1.0f), -1.0f, 1.0f);

    planned_ = remaining_ < 0.6f ? 0.0f : std::min(allowedSpeed(s_), cap_);
    if (planned_ < 0.3f) planned_ = 0;
    // A sharp bend ahead of the nose: slow down more than the plan says.
    if (std::abs(alpha) > 0.7f) planned_ = std::min(planned_, cornerSpeed * 0.8f);
    const float error = planned_ - v;
    if (planned_ <= 0) {
        c.brake = v > 0.3f;
    } else if (error > 0.2f) {
        c.throttle = true;
    } else if (error < -1.0f) {
        c.brake = true;
    }
    return c;
}
