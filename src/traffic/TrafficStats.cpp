#include "traffic/TrafficStats.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "traffic/AIVehicle.h"
#include "traffic/Node.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCrossingReach = 10;  // metres around a light's waypoint where crossings are looked for
constexpr float kCrossingMargin = 2;  // metres beyond the waypoint's road half-width still on the road
constexpr float kSameWay = 0.7f;      // cosine: headings this close go the same way
constexpr int kQueuePasses = 8;       // a queue longer than this many cars is not followed further

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

bool isTraffic(const AIVehicle& car) { return car.vehicleStatus == VehicleStatus::AI; }

float speedOf(const GameObject& car, const Vec3& from, const Vec3& to, float seconds) {
    if (const Rigidbody* body = car.getComponent<Rigidbody>(); body && !body->isKinematic())
        return glm::length(body->velocity());
    return seconds > 0 ? glm::distance(from, to) / seconds : 0.0f;
}

}  // namespace

TrafficStats::TrafficStats(Runtime& runtime) : runtime_(runtime) {}

void TrafficStats::carSpawned(GameObject& /*car*/) {
    ++spawned_;
    int live = 0;
    for (const AIVehicle* v : runtime_.scene().findObjectsOfType<AIVehicle>())
        if (isTraffic(*v)) ++live;
    maxLive_ = std::max(maxLive_, live);
}

void TrafficStats::carRecycled(GameObject& /*car*/) { ++recycled_; }

void TrafficStats::carsTouched(GameObject& a, GameObject& b) {
    if (&a == &b) return;
    const GameObject* first = std::min(&a, &b);
    const GameObject* second = std::max(&a, &b);
    if (touchedThisStep_.insert({first, second}).second) ++collisions_;
}

void TrafficStats::findLights() {
    lights_.clear();
    for (Node* n : runtime_.scene().findObjectsOfType<Node>()) lights_.push_back(refTo(n));
    lightsFound_ = true;
}

bool TrafficStats::atLight(const AIVehicle& car) const {
    if (car.trafficStop) return true;
    const GameObject* next = car.nextNode.get();
    const Node* node = next ? next->getComponent<Node>() : nullptr;
    if (!node || !node->trafficNode || node->trafficMode == TrafficMode::Go) return false;
    if (node->nodeState == car.myStatue) return false;
    return glm::distance(flat(car.transform().position()), flat(node->transform().position())) <= kLightReach;
}

// A red-light run: in one physics step the car's path (from its position before the step to its
// position after it, seen from above) passes the line through a waypoint that a light governs,
// square to the car's way of travel and within the road's half-width (plus a margin) of the
// waypoint, while that light is not Go and the car comes to it from its own path end (the
// waypoint's nodeState differs from the car's myStatue). A car leaving its path through the same
// waypoint (it entered by it, so the states match) is not held by that light and never runs it.
void TrafficStats::countRedLightRuns(const AIVehicle& car, const Vec3& from, const Vec3& to) {
    const Vec3 move = flat(to - from);
    const float length = glm::length(move);
    if (length < 1e-4f) return;
    const Vec3 along = move / length;
    for (const Ref<Node>& ref : lights_) {
        const Node* node = ref.get();
        if (!node || !node->trafficNode || node->trafficMode == TrafficMode::Go) continue;
        if (node->nodeState == car.myStatue) continue;
        const Vec3 at = node->transform().position();
        if (glm::distance(flat(to), flat(at)) > kCrossingReach + length) continue;
        const float before = glm::dot(flat(from - at), along);
        const float after = glm::dot(flat(to - at), along);
        if (!(before < 0 && after >= 0)) continue;
        const Vec3 offset = flat(to - at) - along * after;
        if (glm::length(offset) > node->widthDistance + kCrossingMargin) continue;
        ++redLightRuns_;
    }
}

void TrafficStats::physicsStep(float seconds) {
    simSeconds_ += seconds;
    touchedThisStep_.clear();
    if (!lightsFound_) findLights();

    std::vector<AIVehicle*> cars;
    for (AIVehicle* v : runtime_.scene().findObjectsOfType<AIVehicle>())
        if (isTraffic(*v)) cars.push_back(v);
    maxLive_ = std::max(maxLive_, static_cast<int>(cars.size()));
    std::erase_if(cars_, [](const auto& entry) { return !entry.second.driver; });

    // Which cars a light holds: those stopped for it, then, queue by queue, the slow ones right
    // behind a held car going the same way.
    std::vector<float> speed(cars.size(), 0);
    std::vector<bool> held(cars.size(), false);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        const GameObject& o = cars[i]->gameObject();
        auto [it, added] = cars_.try_emplace(&o);
        if (added) {
            it->second.driver = refTo(cars[i]);
            it->second.lastPosition = o.transform().position();
        }
        speed[i] = speedOf(o, it->second.lastPosition, o.transform().position(), seconds);
        held[i] = atLight(*cars[i]);
    }
    for (int pass = 0; pass < kQueuePasses; ++pass) {
        bool grew = false;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            if (held[i] || speed[i] >= kStuckSpeed) continue;
            const Transform& me = cars[i]->transform();
            for (std::size_t j = 0; j < cars.size() && !held[i]; ++j) {
                if (!held[j] || j == i) continue;
                const Transform& ahead = cars[j]->transform();
                const Vec3 gap = flat(ahead.position() - me.position());
                const float d = glm::length(gap);
                if (d > kQueueReach || d < 1e-3f) continue;
                const Vec3 facing = flat(me.forward());
                if (glm::dot(gap / d, glm::normalize(facing)) < kSameWay) continue;
                if (glm::dot(glm::normalize(facing), glm::normalize(flat(ahead.forward()))) < kSameWay)
                    continue;
                held[i] = grew = true;
            }
        }
        if (!grew) break;
    }

    for (std::size_t i = 0; i < cars.size(); ++i) {
        const GameObject& o = cars[i]->gameObject();
        Tracked& t = cars_[&o];
        const Vec3 now = o.transform().position();
        if (speed[i] < kStuckSpeed && !held[i])
            t.slowSeconds += seconds;
        else
            t.slowSeconds = 0;
        if (t.slowSeconds >= kStuckSeconds && !t.countedStuck) {
            t.countedStuck = true;
            ++stuck_;
        }
        countRedLightRuns(*cars[i], t.lastPosition, now);
        t.lastPosition = now;
    }
}

void TrafficStats::sceneUnloading() {
    cars_.clear();
    lights_.clear();
    lightsFound_ = false;
    touchedThisStep_.clear();
}

std::string TrafficStats::line() const {
    return fmt::format(
        "traffic: spawned={} recycled={} max_live={} stuck={} car_collisions={} red_light_runs={} "
        "sim_seconds={:.1f}",
        spawned_, recycled_, maxLive_, stuck_, collisions_, redLightRuns_, simSeconds_);
}

std::string TrafficStats::pedestrianLine() const {
    return fmt::format("pedestrians: spawned={} recycled={} knocked_down={}", pedestriansSpawned_,
                       pedestriansRecycled_, pedestriansKnockedDown_);
}
