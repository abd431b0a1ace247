// Passing a car that stands or crawls in the bike's lane.
#include "level/AutopilotTraffic.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPassFrom = 25;  // metres ahead a car may be for a pass to start
constexpr float kPassAfter = 8;  // metres past the car's front the pass needs on the same road
constexpr float kBackIn = 2;     // metres past the car's back before the bike returns to its lane
constexpr float kFound = 1.5f;   // metres sideways within which a path point is the car's place
constexpr float kPassSpeed = 8;  // m/s the bike is taken to pass at, for cars coming the other way

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }

const TrafficCar* find(const std::vector<TrafficCar>& cars, const GameObject* object) {
    for (const TrafficCar& c : cars)
        if (c.object == object) return &c;
    return nullptr;
}

// Metres along the path of the car's middle, and how far right of the path it is.
struct Place {
    float along = 0, side = 0;
    bool found = false;
};
Place placeOf(const TrafficCar& car, const PathFollower& path, float from, float to) {
    Place best;
    float nearest = 1e9f;
    for (float s = std::max(0.0f, from); s <= std::min(path.length(), to); s += 0.5f) {
        const Vec2 d = path.directionAt(s), at = path.pointAt(s), off = flat(car.centre) - at;
        const float ahead = glm::dot(off, d);
        if (std::abs(ahead) > kFound || std::abs(ahead) > nearest) continue;
        nearest = std::abs(ahead);
        best = {s + ahead, glm::dot(off, Vec2(d.y, -d.x)), true};
    }
    return best;
}

}  // namespace

const RoadStretch* AutopilotTraffic::stretchAt(float s) const {
    for (const RoadStretch& r : roads_)
        if (s >= r.from && s <= r.to) return &r;
    return nullptr;
}

void AutopilotTraffic::pass(const TrafficCall& call, const std::vector<TrafficCar>& cars,
                            const PathFollower& path, float speed) {
    const float s0 = path.travelled();
    if (passing_) {
        const TrafficCar* car = find(cars, passing_);
        const Place at = car ? placeOf(*car, path, s0 - 20, s0 + lookAhead) : Place{};
        const RoadStretch* road = stretchAt(s0);
        // Past it (or it is gone, or the road ends): back into the lane.
        if (!car || !at.found || at.along < s0 - bikeBack - car->half.y - kBackIn || !road ||
            s0 > road->to - bikeFront) {
            passing_ = nullptr;
            shift_ = 0;
        }
        return;
    }
    if (call.kind != TrafficCall::Kind::Car || !call.car) return;
    const TrafficCar* car = find(cars, call.car);
    // The first car at a light waits for the light, as the bike does.
    if (!car || car->lightStop) return;
    const Place at = placeOf(*car, path, s0, s0 + kPassFrom + car->half.y);
    if (!at.found) return;
    const float carSpeed = glm::dot(flat(car->velocity), path.directionAt(at.along));
    const float end = at.along + car->half.y + kPassAfter;
    const RoadStretch* road = stretchAt(s0);
    if (carSpeed > slowCar || !road || end > road->to || end > path.length()) return;
    // Over to the waypoint line of a two-way road (the cars coming the other way keep as far right
    // of it); on a one-way road, the side of the car with more room.
    float side = -laneOffset;
    if (!road->twoWay) {
        const float left = at.side - passRoom, right = at.side + passRoom;
        side = std::abs(left) <= std::abs(right) ? left : right;
        if (std::abs(side) > oneWayHalf) return;
    }
    if (std::abs(side - at.side) < passRoom - 0.05f) return;
    // The way beside it clear of every other car, now and for the seconds ahead.
    const Samples beside = sample(path, side, s0, end + kPassAfter);
    if (worst(cars, beside, s0, path, std::max(speed, kPassSpeed), car->object).kind !=
        TrafficCall::Kind::Free)
        return;
    passing_ = car->object;
    shift_ = side;
    ++passed_;
    Log::info("autopilot: passing \"{}\" at ({:.0f}, {:.0f}), {} ahead at {:.1f} m/s", car->name,
              car->centre.x, car->centre.z,
              at.along - s0 > 0 ? fmt::format("{:.0f} m", at.along - s0) : "just", carSpeed);
}
