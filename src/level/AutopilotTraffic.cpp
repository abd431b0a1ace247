#include "level/AutopilotTraffic.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStep = 0.75f;         // metres between the path points watched
constexpr float kTimeStep = 0.25f;     // seconds between the places a moving car is looked at
constexpr float kCrossingRoom = 1.5f;  // metres around the bike a crossing car must keep clear
constexpr float kHeld = 0.5f;          // m/s below which traffic holds the bike
constexpr float kReleased = 2;         // m/s above which it lets go again

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

}  // namespace

float RideBudget::spare() const {
    return std::min(clockLeft - toEnd, batteryLeft - std::min(toRefill, toEnd));
}

void AutopilotTraffic::setLights(std::vector<LightStop> stops) {
    lights_.clear();
    for (LightStop& s : stops) lights_.push_back({std::move(s)});
}

void AutopilotTraffic::sample(const PathFollower& path) {
    samples_.clear();
    const float s0 = path.travelled(), end = std::min(path.length(), s0 + lookAhead);
    for (float s = s0; s <= end + 1e-3f; s += kStep) samples_.push_back({s, path.pointAt(s)});
}

TrafficCall AutopilotTraffic::ahead(const TrafficCar& car, float s0, const PathFollower& path) const {
    // A car over the bike's own place rides beside it (or has hit it): braking does not help.
    if (samples_.empty() || car.covers(samples_.front().p, 0.2f)) return {};
    for (const Sample& at : samples_) {
        if (!car.covers(at.p, clearance)) continue;
        const float follow = std::max(0.0f, glm::dot(flat(car.velocity), path.directionAt(at.s)));
        const float gap = at.s - s0 - bikeFront - standoff - followGap * follow;
        const float v = gap > 0 ? std::sqrt(follow * follow + 2 * braking * gap)
                                : follow * std::clamp(1 + gap / standoff, 0.0f, 1.0f);
        return {TrafficCall::Kind::Car, v, car.object};
    }
    return {};
}

TrafficCall AutopilotTraffic::crossing(const TrafficCar& car, float s0, const PathFollower& path,
                                       float speed) const {
    const Vec2 v = flat(car.velocity);
    if (glm::length(v) < 1 || samples_.empty()) return {};
    // A car behind the bike coming its way follows it; that is its driver's business.
    const Vec2 dir = path.directionAt(s0);
    if (glm::dot(flat(car.centre) - samples_.front().p, dir) < 0 && glm::dot(v, dir) > 0) return {};
    const float vb = std::max(speed, setOff);
    for (float t = kTimeStep; t <= horizon + 1e-3f; t += kTimeStep) {
        // Where the bike would be by then, and the first point of the path the car covers then.
        const float sb = s0 + vb * t;
        float first = -1;
        bool meet = false;
        for (const Sample& at : samples_) {
            if (!car.covers(at.p, clearance, t)) continue;
            if (first < 0) first = at.s;
            if (at.s >= sb - bikeBack - kCrossingRoom && at.s <= sb + bikeFront + kCrossingRoom) meet = true;
        }
        if (!meet) continue;
        const float gap = first - s0 - bikeFront - kCrossingRoom;
        // Too fast to stop short of it: carry on through, the quicker way out of its path.
        if (speed > 1 && (gap <= 0.3f || speed * speed > 2 * hardBraking * gap)) return {};
        return {TrafficCall::Kind::Crossing, gap > 0.3f ? std::sqrt(2 * braking * gap) : 0.0f, car.object};
    }
    return {};
}

TrafficCall AutopilotTraffic::lights(float s0, float speed, float spareSeconds) {
    for (Light& l : lights_) {
        if (l.passed) continue;
        const float gap = l.stop.at - s0 - bikeFront;  // from the bike's front to the entry
        if (gap < -1.5f) {
            l.passed = true;
            continue;
        }
        if (gap > lookAhead) break;
        const TrafficMode mode = l.stop.light ? l.stop.light() : TrafficMode::Go;
        if (mode == TrafficMode::Go) {
            if (l.waiting && !l.through)
                Log::info("autopilot: the light before {} is green; riding on", l.stop.junction);
            l.waiting = false;
            continue;
        }
        if (l.through) continue;
        const bool reach = l.waiting || (gap > 0.3f && speed * speed <= 2 * hardBraking * gap);
        if (spareSeconds <= lightReserve || !reach) {
            l.through = true;
            ++ridden_;
            if (!reach)
                Log::info("autopilot: rode through the light before {}: it changed too close to stop",
                          l.stop.junction);
            else
                Log::info("autopilot: rode through the light before {}: no time to wait ({:.0f} s to spare)",
                          l.stop.junction, spareSeconds);
            continue;
        }
        const float v = gap > 0.2f ? std::sqrt(2 * braking * gap) : 0.0f;
        if (!l.waiting)
            Log::info("autopilot: the light before {} is not green; stopping there ({:.0f} s to spare)",
                      l.stop.junction, spareSeconds);
        l.waiting = true;
        if (!l.held && speed < kHeld) {
            l.held = true;
            ++waited_;
        }
        return {TrafficCall::Kind::Light, v, nullptr};
    }
    return {};
}

void AutopilotTraffic::report(const TrafficCall& call, const std::vector<TrafficCar>& cars) {
    const bool byCar = call.kind == TrafficCall::Kind::Car || call.kind == TrafficCall::Kind::Crossing;
    if (byCar && call.speed < kHeld && !held_) {
        held_ = true;
        ++yielded_;
        std::string name = "a car";
        for (const TrafficCar& car : cars)
            if (car.object == call.car)
                name = fmt::format("\"{}\" at ({:.0f}, {:.0f})", car.name, car.centre.x, car.centre.z);
        Log::info("autopilot: waiting for {} {}", name,
                  call.kind == TrafficCall::Kind::Car ? "ahead" : "crossing");
    } else if (held_ && (!byCar || call.speed > kReleased)) {
        held_ = false;
    }
}

TrafficCall AutopilotTraffic::look(const PathFollower& path, float speed, const std::vector<TrafficCar>& cars,
                                   float spareSeconds) {
    sample(path);
    const float s0 = path.travelled();
    TrafficCall best = lights(s0, speed, spareSeconds);
    for (const TrafficCar& car : cars)
        for (const TrafficCall& c : {ahead(car, s0, path), crossing(car, s0, path, speed)})
            if (c.speed < best.speed) best = c;
    report(best, cars);
    return best;
}
