/*
 * Puts cars and pedestrians into the running level under two countdowns, one for each kind. An
 * update may draw a pedestrian template for CeateAIHuman, then searches for waypoints and hands
 * those that pass its filters to InstantiateVehicle. That method checks space, count and ground,
 * has instantiateChecked make the copy under an inactive holder, lets placeOnRoad turn and shift
 * it, and then releases it into the scene. Counts and limits live in the shared manager, where
 * DestroyGameObject lowers the counts again.
 */
#include "traffic/CreateAI.h"

#include "platform/core/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneError.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "state/Constant.h"
#include "traffic/AIContoller.h"
#include "traffic/AIVehicle.h"
#include "traffic/Node.h"
#include "traffic/TrafficRandom.h"
#include "traffic/TrafficStats.h"
#include "traffic/VehicleControl.h"
#include "traffic/VehiclePath.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstTrafficLevel = 3;
constexpr float kSpawnLift = 0.5f;             // metres above the ground below the waypoint
constexpr LayerMask kIgnoreRaycast = 1u << 2;  // the layer a downward ray passes through
constexpr LayerMask kDefaultRaycastLayers = ~kIgnoreRaycast;

// The collider's box in world space, from its shape; a shape of another kind counts as its origin.
Bounds worldBounds(const Collider& collider) {
    const Transform& t = collider.transform();
    Vec3 half(0);
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
        half = Vec3(sphere->radius());
    else if (const auto* box = dynamic_cast<const BoxCollider*>(&collider))
        half = box->size() * 0.5f;
    else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        half = Vec3(capsule->radius());
        // A capsule is never shorter than its round ends: radius 0.5 and height 2 along y give
        // half sizes (0.5, 1, 0.5), while height 0.6 still gives 0.5 along y.
        half[capsule->direction()] = std::max(capsule->radius(), capsule->height() * 0.5f);
    }
    return Bounds{collider.center(), half}.transformed(t.localToWorldMatrix());
}

// The object a collider stands for: its body's object when it is part of one.
const GameObject& ownerOf(const Collider& collider) {
    const Rigidbody* body = collider.attachedRigidbody();
    return body ? body->gameObject() : collider.gameObject();
}

// A hit may land on an untagged child of a car or person, so the tag of the body's object counts
// as well.
bool tagged(const Collider& collider, const char* tag) {
    return collider.gameObject().compareTag(tag) || ownerOf(collider).compareTag(tag);
}

// What keeps a copy of a car template from driving: empty when it has everything it needs.
std::string missingCarPart(const GameObject& car) {
    if (!car.getComponent<AIVehicle>()) return "has no AIVehicle";
    const VehicleControl* body = car.getComponent<VehicleControl>();
    if (!body) return "has no VehicleControl";
    const VehicleControl::ConnectWheel& w = body->carWheels.wheels;
    if (!w.frontRight || !w.frontLeft || !w.backRight || !w.backLeft)
        return "does not set all four wheels of carWheels.wheels";
    return {};
}

}  // namespace

void CreateAI::describe(Fields& f) {
    f("nodeMask", nodeMask)("InstantiateTime", InstantiateTime)("vehicleTimer", vehicleTimer)(
        "humanTimer", humanTimer)("createVehicles", createVehicles)("createHumans", createHumans)(
        "AICScript", AICScript)("AiVehicleCreated", AiVehicleCreated)("AIVehicle", AIVehicle)(
        "offsetDistance", offsetDistance)("randomWay", randomWay);
}

void CreateAI::awake() { AICScript = AIContoller::manager; }

void CreateAI::update() {
    if (Constant::levelControllerVar < kFirstTrafficLevel) return;
    const float step = clock().deltaTime();
    AIContoller* manager = AIContoller::manager.get();

    if (createHumans && manager && !manager->humansPrefabs.empty()) {
        // The countdown is clamped at 0, so the exact comparison is met: 2.0 with steps of 0.5
        // reaches 0 after four updates and the fifth one tries. The timer restarts even if no
        // pedestrian could be placed.
        if (humanTimer == 0) {
            const int last = static_cast<int>(manager->humansPrefabs.size()) - 1;
            CeateAIHuman(manager->humansPrefabs[static_cast<std::size_t>(pedestrianRange(0, last))]);
            humanTimer = InstantiateTime;
        } else {
            humanTimer = std::max(0.0f, humanTimer - step);
        }
    }

    if (!createVehicles) return;
    // Once at 0 the timer stays there until a waypoint passes the filters below, so the search
    // repeats on later updates.
    if (vehicleTimer != 0) {
        vehicleTimer = std::max(0.0f, vehicleTimer - step);
        return;
    }
    PhysicsSystem* physics = runtime().system<PhysicsSystem>();
    if (!physics) return;
    const Vec3 here = transform().position();
    const Camera* camera = Camera::main(scene());
    // A plain value, not an optional: gcc's release build misreads an optional frustum as uninitialised.
    const Frustum view = camera ? camera->frustum() : Frustum{};
    for (Collider* collider : physics->overlapSphere(here, kSearchRadius, nodeMask)) {
        // Placing a car may have removed what the query returned (a bad copy destroyed at once).
        if (!collider || collider->isDestroyed()) continue;
        const GameObject& object = collider->gameObject();
        const float d = glm::distance(here, object.transform().position());
        if (!(d > kNearest && d < kFarthest)) continue;
        Node* node = object.getComponent<Node>();
        if (!node) {
            reportWaypointWithoutNode(object);
            continue;
        }
        // Tested after the Node check, so a path's child without a Node is reported even when
        // there is no manager or no car template.
        if (!manager || manager->vehiclesPrefabs.empty()) continue;
        // Without a main camera nothing counts as seen, and any waypoint in range may be used.
        if (camera && view.intersects(worldBounds(*collider))) continue;
        // The loop goes on after an attempt, so one pass may try several waypoints; the wait
        // starts whether or not a car came of it.
        InstantiateVehicle(*node);
        vehicleTimer = InstantiateTime;
    }
}

void CreateAI::reportWaypointWithoutNode(const GameObject& object) {
    // Anything else on the searched layers is simply not a waypoint; a path's child should be one.
    const GameObject* parent = object.parentObject();
    if (!parent || !parent->getComponent<VehiclePath>()) return;
    // Both kinds of report share one set, and the prefixes "waypoint:" and "slot:" keep their keys
    // apart. insert tells whether the key is new.
    if (!reported_.insert("waypoint:" + parent->name() + "/" + object.name()).second) return;
    Log::error("waypoint \"{}\" of path \"{}\" has no Node; no car is placed there", object.name(),
               parent->name());
}

bool CreateAI::usableTemplate(std::size_t slot) {
    const AIContoller* manager = AIContoller::manager.get();
    const Template* prefab = AIVehicle.get();
    if (!prefab) {
        if (reported_.insert("slot:" + std::to_string(slot)).second)
            Log::error("vehiclesPrefabs entry {} of \"{}\" is empty; no car comes from it", slot,
                       manager ? manager->gameObject().name() : std::string("the traffic manager"));
        return false;
    }
    return !badTemplates_.count(prefab->name());
}

void CreateAI::InstantiateVehicle(Node& CurrentNode) {
    AIContoller* manager = AIContoller::manager.get();
    PhysicsSystem* physics = runtime().system<PhysicsSystem>();
    if (!manager || !physics) return;
    const Vec3 at = CurrentNode.transform().position();

    bool free = true;
    for (const Collider* c : physics->overlapSphere(at, offsetDistance))
        if (tagged(*c, "Vehicle")) {
            free = false;
            break;
        }

    // Cleared first, so that an empty list does not leave the template of an earlier attempt here.
    // The draw comes before the checks below, so AIVehicle can hold a template although no car
    // follows.
    AIVehicle.reset();
    std::size_t slot = 0;
    if (!manager->vehiclesPrefabs.empty()) {
        slot =
            static_cast<std::size_t>(trafficRange(0, static_cast<int>(manager->vehiclesPrefabs.size()) - 1));
        AIVehicle = manager->vehiclesPrefabs[slot];
    }
    if (!free || manager->currentVehicles >= manager->maxVehicles || manager->vehiclesPrefabs.empty()) return;
    if (!usableTemplate(slot)) return;

    // The ray falls from the waypoint itself and passes through triggers, so the waypoint's own
    // trigger volume cannot be taken for the ground. A waypoint with nothing solid under it gives
    // no car.
    const std::optional<RaycastHit> ground =
        physics->raycast(at, Vec3(0, -1, 0), 1e6f, kDefaultRaycastLayers, QueryTriggers::Ignore);
    if (!ground) return;

    GameObject* car = instantiateChecked(*AIVehicle, ground->point + Vec3(0, kSpawnLift, 0));
    if (!car) return;
    // Counted after the copy has passed its check, so a broken template takes no slot from
    // maxVehicles.
    manager->currentVehicles += 1;
    AiVehicleCreated = car->ref();
    car->setName("AIVehicle");
    // The leading :: picks the component class, since the member AIVehicle hides that name here.
    // The car must be placed before it leaves the inactive holder, or it would wake without its
    // waypoints.
    if (::AIVehicle* driver = car->getComponent<::AIVehicle>()) placeOnRoad(*car, *driver, CurrentNode);
    // Out of the holder: the car wakes where it stands, turned the way it drives.
    car->transform().setParent(nullptr, true);
    if (TrafficStats* stats = runtime().system<TrafficStats>()) stats->carSpawned(*car);
}

GameObject* CreateAI::instantiateChecked(const Template& prefab, const Vec3& position) {
    // The copy is made under an inactive holder so that a broken one is looked at before anything
    // in it wakes; the caller takes a good one out once it is placed.
    if (!checkHolder_) {
        GameObject* holder = scene().createObject("CarTemplateCheck");
        holder->setActive(false);
        checkHolder_ = holder->ref();
    }
    GameObject* car = nullptr;
    std::string missing;
    try {
        car = scene().instantiate(prefab, position, Quat(1, 0, 0, 0), &checkHolder_->transform());
        missing = car ? missingCarPart(*car) : "has no objects";
    } catch (const SceneError& e) {
        missing = std::string("cannot be copied: ") + e.what();
    }
    if (!missing.empty()) {
        // From here on usableTemplate refuses this name, so the error below is not repeated and no
        // further copies are made. Templates with the same name share the verdict.
        badTemplates_.insert(prefab.name());
        Log::error("car template \"{}\" ({}) {}; no car comes from it", prefab.name(), prefab.file(),
                   missing);
        if (car) scene().destroyImmediate(car);
        return nullptr;
    }
    return car;
}

// The car is turned before it is shifted, because the shift is given in its own axes. If the link
// it should face is empty, the car keeps the rotation it was copied with.
void CreateAI::placeOnRoad(GameObject& car, ::AIVehicle& driver, Node& waypoint) {
    Transform& t = car.transform();
    auto face = [&](const Ref<GameObject>& target) {
        if (const GameObject* o = target.get()) t.lookAt(o->transform().position());
    };
    if (waypoint.mode == "TwoWay") {
        randomWay = trafficRange(1, 2);
        if (randomWay == 1) {
            driver.wayMove = WayMove::Left;
            driver.myStatue = "NextPoint";
            face(waypoint.previousNode);
        } else {
            driver.wayMove = WayMove::Right;
            driver.myStatue = "PreviousPoint";
            face(waypoint.nextNode);
        }
        driver.currentNode = waypoint.gameObject().ref();
        driver.nextNode = randomWay == 1 ? waypoint.nextNode : waypoint.previousNode;
        // Both directions use the same positive x, yet end on opposite sides of the road because
        // they face opposite ways: with widthDistance 5 and scale 1, a car facing +z shifts by +5
        // in x and one facing -z by -5.
        t.setPosition(t.transformPoint(Vec3(waypoint.widthDistance, 0, 0)));
        return;
    }
    driver.wayMove = WayMove::Right;
    driver.myStatue = "PreviousPoint";
    face(waypoint.nextNode);
    driver.currentNode = waypoint.gameObject().ref();
    driver.nextNode = waypoint.nextNode;
    // Drawn over the full width, then halved: widthDistance 5 gives a draw from -5 to 5 and, at
    // scale 1, a shift of at most 2.5 to either side of the waypoint.
    const float side = trafficRange(-waypoint.widthDistance, waypoint.widthDistance);
    t.setPosition(t.transformPoint(Vec3(side * 0.5f, 0, 0)));
}

void CreateAI::CeateAIHuman(const std::shared_ptr<const Template>& prefab) {
    AIContoller* manager = AIContoller::manager.get();
    NavigationSystem* nav = runtime().system<NavigationSystem>();
    PhysicsSystem* physics = runtime().system<PhysicsSystem>();
    if (!manager || !nav || !physics) return;
    // A uniform point inside the ball: points of the cube around it, drawn until one falls inside.
    Vec3 dir(pedestrianRange(-1.0f, 1.0f), pedestrianRange(-1.0f, 1.0f), pedestrianRange(-1.0f, 1.0f));
    // A vector longer than 1 lies outside the ball, such as (0.9, 0.9, 0) with squared length
    // 1.62; one of almost no length is redrawn too.
    while (glm::dot(dir, dir) > 1.0f || glm::dot(dir, dir) < 1e-6f)
        dir = Vec3(pedestrianRange(-1.0f, 1.0f), pedestrianRange(-1.0f, 1.0f), pedestrianRange(-1.0f, 1.0f));
    // The pick may hang in the air or lie below the ground; the nearest point of the walking
    // surface replaces it, and without one there is no pedestrian.
    const Vec3 pick = transform().position() + dir * kHumanRadius;
    const std::optional<NavHit> walk = nav->nearestPoint(pick, kHumanRadius);
    if (!walk) return;
    for (const Collider* c : physics->overlapSphere(walk->position, kHumanClearance))
        if (tagged(*c, "Human") || tagged(*c, "Vehicle")) return;
    if (manager->currentHumans >= manager->maxHumans || !prefab) return;
    manager->currentHumans += 1;
    scene().instantiate(*prefab, walk->position, Quat(1, 0, 0, 0));
    if (TrafficStats* stats = runtime().system<TrafficStats>()) stats->pedestrianSpawned();
}
