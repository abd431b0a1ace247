#include "level/AutopilotTraffic.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kStep = 0.75f;          // metres between the path points watched
constexpr float kTimeStep = 0.25f;      // seconds between the places a moving car is looked at
constexpr float kCrossingRoom = 1.5f;   // metres around the bike a crossing car must keep clear
constexpr float kHeld = 0.5f;           // m/s below which traffic holds the bike
constexpr float kReleased = 2;          // m/s above which it lets go again
constexpr float kBikeHalfWidth = 0.5f;  // metres from the bike's middle to its side, with the mirrors

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

}  // namespace

float RideBudget::spare() const {
    return std::min(clockLeft - toEnd, batteryLeft - std::min(toRefill, toEnd));
}

void AutopilotTraffic::keepWellBehind(const GameObject* car) {
    if (car && std::find(wary_.begin(), wary_.end(), car) == wary_.end()) wary_.push_back(car);
}

void AutopilotTraffic::setRide(std::vector<LightStop> stops, std::vector<RoadStretch> roads) {
    lights_.clear();
    for (LightStop& s : stops) lights_.push_back({std::move(s)});
    roads_ = std::move(roads);
    passing_ = nullptr;
    shift_ = 0;
    atLight_ = false;
}

AutopilotTraffic::Samples AutopilotTraffic::sample(const PathFollower& path, float shift, float from,
                                                   float to) const {
    Samples way;
    to = std::min(path.length(), to);
    for (float s = std::max(0.0f, from); s <= to + 1e-3f; s += kStep) {
        const Vec2 d = path.directionAt(s);
        way.push_back({s, path.pointAt(s) + Vec2(d.y, -d.x) * shift});
    }
    return way;
}

TrafficCall AutopilotTraffic::ahead(const TrafficCar& car, const Samples& way, float s0,
                                    const PathFollower& path) const {
    // A car over the bike's own place rides beside it (or has hit it), and one whose middle is behind
    // the bike comes from behind (turning in after it, say): braking helps with neither.
    if (way.empty() || car.covers(way.front().p, 0.2f) ||
        glm::dot(flat(car.centre) - way.front().p, path.directionAt(s0)) < 0)
        return {};
    const bool wary = std::find(wary_.begin(), wary_.end(), car.object) != wary_.end();
    const float keep = wary ? std::max(standoff, waryStandoff) : standoff;
    for (const Sample& at : way) {
        if (!car.covers(at.p, clearance)) continue;
        const float follow = std::max(0.0f, glm::dot(flat(car.velocity), path.directionAt(at.s)));
        const float gap = at.s - s0 - bikeFront - keep - followGap * follow;
        const float v = gap > 0 ? std::sqrt(follow * follow + 2 * braking * gap)
                                : follow * std::clamp(1 + gap / keep, 0.0f, 1.0f);
        return {TrafficCall::Kind::Car, v, car.object};
    }
    return {};
}

TrafficCall AutopilotTraffic::crossing(const TrafficCar& car, const Samples& way, float s0,
                                       const PathFollower& path, float speed) const {
    const Vec2 v = flat(car.velocity);
    if (glm::length(v) < 1 || way.empty()) return {};
    // A car behind the bike coming its way follows it; that is its driver's business.
    const Vec2 dir = path.directionAt(s0);
    if (glm::dot(flat(car.centre) - way.front().p, dir) < 0 && glm::dot(v, dir) > 0) return {};
    const float vb = std::max(speed, setOff);
    for (float t = kTimeStep; t <= horizon + 1e-3f; t += kTimeStep) {
        // Where the bike would be by then, and the first point of the path the car covers then.
        const float sb = s0 + vb * t;
        float first = -1;
        bool meet = false;
        for (const Sample& at : way) {
            if (!car.covers(at.p, clearance, t)) continue;
            if (first < 0) first = at.s;
            if (at.s >= sb - bikeBack - kCrossingRoom && at.s <= sb + bikeFront + kCrossingRoom) meet = true;
        }
        if (!meet) continue;
        const float gap = first - s0 - bikeFront - kCrossingRoom;
        // Too fast to stop short of a car: carry on through, the quicker way out of its path. A
        // person is never ridden into: the hardest braking still takes the blow below harm.
        if (car.person && gap <= 0.3f) return {TrafficCall::Kind::Crossing, 0.0f, car.object};
        if (!car.person && speed > 1 && (gap <= 0.3f || speed * speed > 2 * hardBraking * gap)) return {};
        return {TrafficCall::Kind::Crossing, gap > 0.3f ? std::sqrt(2 * braking * gap) : 0.0f, car.object};
    }
    return {};
}

TrafficCall AutopilotTraffic::worst(const std::vector<TrafficCar>& cars, const Samples& way, float s0,
                                    const PathFollower& path, float speed, const GameObject* except) const {
    TrafficCall call;
    for (const TrafficCar& car : cars) {
        if (except && car.object == except) continue;
        for (const TrafficCall& c : {ahead(car, way, s0, path), crossing(car, way, s0, path, speed)})
            if (c.speed < call.speed) call = c;
    }
    return call;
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
        // Already stopping for it, standing at it (after a new plan), or far enough to stop.
        const bool reach =
            l.waiting || speed < kHeld || (gap > 0.3f && speed * speed <= 2 * hardBraking * gap);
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

void AutopilotTraffic::touch(const std::vector<TrafficCar>& cars, const Samples& way) {
    if (way.empty()) return;
    std::vector<const GameObject*> now;
    for (const TrafficCar& car : cars) {
        if (!car.covers(way.front().p, kBikeHalfWidth)) continue;
        now.push_back(car.object);
        if (std::find(touching_.begin(), touching_.end(), car.object) != touching_.end()) continue;
        ++touched_;
        Log::info("autopilot: touched \"{}\" at ({:.0f}, {:.0f})", car.name, car.centre.x, car.centre.z);
    }
    touching_ = std::move(now);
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
    const float s0 = path.travelled();
    const Samples way = sample(path, path.sideShift(), s0, s0 + lookAhead);
    touch(cars, way);
    const TrafficCall light = lights(s0, speed, spareSeconds);
    atLight_ = light.kind == TrafficCall::Kind::Light;
    const TrafficCall car = worst(cars, way, s0, path, speed, nullptr);
    const TrafficCall call = car.speed < light.speed ? car : light;
    // Behind a car at a light the bike is going to wait for anyway, there is nothing to pass.
    pass(light.kind == TrafficCall::Kind::Light ? light : car, cars, path, speed);
    report(call, cars);
    return call;
}
