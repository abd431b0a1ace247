/*
 * Turns physics query hits around a point into flat snapshots of cars and walking pedestrians.
 * Each collider found by a sphere query is traced up its parents to the object that owns it,
 * duplicates are dropped, and the owner is measured into a TrafficCar with footprint, rotation and
 * level velocity. The two free functions query on every call. CarWatch instead keeps references
 * between queries and measures them afresh on each look, so positions stay current while the list
 * of objects may lag.
 */
#include "level/AutopilotTrafficCars.h"

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "traffic/AICharacterControl.h"
#include "traffic/AIVehicle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVehicleLayer = 12;  // when the scene does not name its layers
constexpr int kHumanLayer = 13;
constexpr float kPersonHalf = 0.45f;  // metres: a walker's shoulders and a step's reach

// A negative index from the name lookup means the scene has no such layer; only then does the
// fallback number apply.
LayerMask layerNamed(const Runtime& runtime, const char* name, int fallback) {
    const int named = runtime.layerFromName(name);
    return layerBit(named >= 0 ? named : fallback);
}

// The pedestrian a collider belongs to, while it walks; null for anything else or a knocked-down one.
GameObject* walkerOf(GameObject& part) {
    // The search starts at the collider's own object and ends at the first one tagged "Human", so
    // a knocked-down walker gives null even if a further ancestor would match.
    for (Transform* t = &part.transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (!o.compareTag("Human")) continue;
        const AICharacterControl* walker = o.getComponent<AICharacterControl>();
        return walker && !walker->knockedDown() ? &o : nullptr;
    }
    return nullptr;
}

// The object of a collider that is the traffic car, or null: the nearest of it and its ancestors
// tagged "Vehicle" with a driver.
GameObject* carOf(GameObject& part) {
    // Unlike walkerOf, a tagged object without a driver does not end the search; it goes on to the
    // parents.
    for (Transform* t = &part.transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        if (o.compareTag("Vehicle") && o.getComponent<AIVehicle>()) return &o;
    }
    return nullptr;
}

// The ground footprint of a car's boxes in the car's own frame, as centre and half sizes (x, z).
void footprint(const GameObject& car, TrafficCar& out) {
    const Transform& root = car.transform();
    // The bounds start inverted so that the first corner sets both; they stay inverted when the
    // car has no solid box.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const BoxCollider* box : car.getComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger()) continue;
        const Transform& t = box->transform();
        for (const float sx : {-1.0f, 1.0f})
            for (const float sz : {-1.0f, 1.0f}) {
                const Vec3 corner = t.transformPoint(box->center() + Vec3(sx, 0, sz) * box->size() * 0.5f);
                // Only rotation and position are undone, not scale, so the footprint stays in
                // world metres.
                const Vec3 local = glm::inverse(root.rotation()) * (corner - root.position());
                lo = glm::min(lo, Vec2(local.x, local.z));
                hi = glm::max(hi, Vec2(local.x, local.z));
            }
    }
    out.rotation = root.rotation();
    // Without a solid box the default half sizes stay, centred on the car's root.
    if (lo.x > hi.x) {
        out.centre = root.position();
        return;
    }
    // The boxes need not be centred on the root: z from -1 to 3 gives a middle 1 m ahead of it and
    // a half length of 2.
    const Vec2 mid = (lo + hi) * 0.5f;
    out.centre = root.position() + root.rotation() * Vec3(mid.x, 0, mid.y);
    out.half = (hi - lo) * 0.5f;
}

}  // namespace

bool TrafficCar::covers(const Vec2& p, float margin, float later) const {
    // The footprint slides along without turning: at 4 m/s, half a second later it lies 2 m
    // further on.
    const Vec3 at = centre + velocity * later;
    const Vec3 local = glm::inverse(rotation) * Vec3(p.x - at.x, 0, p.y - at.z);
    return std::abs(local.x) <= half.x + margin && std::abs(local.z) <= half.y + margin;
}

namespace {

TrafficCar seenCar(GameObject& car) {
    TrafficCar t;
    t.object = &car;
    t.name = car.name();
    footprint(car, t);
    if (const Rigidbody* body = car.getComponent<Rigidbody>()) t.velocity = body->velocity();
    t.velocity.y = 0;
    if (const AIVehicle* driver = car.getComponent<AIVehicle>()) t.lightStop = driver->trafficStop;
    return t;
}

TrafficCar seenWalker(GameObject& walker) {
    TrafficCar t;
    t.object = &walker;
    t.name = walker.name();
    t.person = true;
    t.centre = walker.transform().position();
    t.rotation = walker.transform().rotation();
    t.half = Vec2(kPersonHalf);
    // An agent that is inactive or disabled is not asked, and the walker then counts as standing
    // still.
    if (const NavMeshAgent* agent = walker.getComponent<NavMeshAgent>(); agent && agent->isActiveAndEnabled())
        t.velocity = agent->velocity();
    t.velocity.y = 0;
    return t;
}

TrafficCar seen(GameObject& object) {
    return object.compareTag("Human") ? seenWalker(object) : seenCar(object);
}

// A car with several colliders is hit several times but listed once, in order of its first hit.
// Without a physics system the list is empty.
std::vector<GameObject*> objectsAround(Runtime& runtime, const Vec3& at, float radius, const char* layer,
                                       int fallback, GameObject* (*owner)(GameObject&)) {
    std::vector<GameObject*> found;
    PhysicsSystem* physics = runtime.system<PhysicsSystem>();
    if (!physics) return found;
    for (Collider* c :
         physics->overlapSphere(at, radius, layerNamed(runtime, layer, fallback), QueryTriggers::Ignore)) {
        GameObject* o = owner(c->gameObject());
        if (o && std::find(found.begin(), found.end(), o) == found.end()) found.push_back(o);
    }
    return found;
}

std::vector<GameObject*> carObjectsAround(Runtime& runtime, const Vec3& at, float radius) {
    return objectsAround(runtime, at, radius, "Vehicle", kVehicleLayer, carOf);
}

std::vector<GameObject*> walkerObjectsAround(Runtime& runtime, const Vec3& at, float radius) {
    return objectsAround(runtime, at, radius, "Human", kHumanLayer, walkerOf);
}

}  // namespace

std::vector<TrafficCar> carsAround(Runtime& runtime, const Vec3& at, float radius) {
    std::vector<TrafficCar> cars;
    for (GameObject* car : carObjectsAround(runtime, at, radius)) cars.push_back(seenCar(*car));
    return cars;
}

std::vector<TrafficCar> pedestriansAround(Runtime& runtime, const Vec3& at, float radius) {
    std::vector<TrafficCar> walkers;
    for (GameObject* o : walkerObjectsAround(runtime, at, radius)) walkers.push_back(seenWalker(*o));
    return walkers;
}

std::vector<TrafficCar> CarWatch::look(Runtime& runtime, const Vec3& at, float radius) {
    // The count is tested before it is raised, so the first call queries, then the ninth. Calls in
    // between ignore `at` and `radius`.
    if (calls_++ % kQueryEvery == 0) {
        cars_.clear();
        for (GameObject* car : carObjectsAround(runtime, at, radius))
            cars_.push_back(Ref<GameObject>::of(car));
        for (GameObject* walker : walkerObjectsAround(runtime, at, radius))
            cars_.push_back(Ref<GameObject>::of(walker));
    }
    std::vector<TrafficCar> cars;
    for (const Ref<GameObject>& car : cars_) {
        // A skipped entry stays in the list until the next query, so an object switched back on
        // before then is seen again.
        if (!car || !car->activeInHierarchy()) continue;
        // Struck down since the query: nothing to keep clear of any more.
        if (const AICharacterControl* w = car->getComponent<AICharacterControl>();
            car->compareTag("Human") && (!w || w->knockedDown()))
            continue;
        cars.push_back(seen(*car));
    }
    return cars;
}
