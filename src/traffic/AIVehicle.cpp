#include "traffic/AIVehicle.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "platform/overlay/WorldCanvas.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "traffic/AIContoller.h"
#include "traffic/Node.h"
#include "traffic/TrafficRandom.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <optional>

namespace {

// Standard smoothed interpolation: t clamped to 0..1 and eased by -2t³ + 3t².
float smoothStep(float from, float to, float t) {
    t = math::clamp01(t);
    const float u = -2.0f * t * t * t + 3.0f * t * t;
    return to * u + from * (1.0f - u);
}

enum class RayRole { Left, Centre, Right, Rear };

// One of the six look-ahead rays, in the ray frame (x right, z forward).
struct RayLayout {
    float originX;  // metres
    float spread;   // sideways part of the direction, times rayCastAngle
    float reach;    // forward part of the direction and the reach, times rayCastLentgh
    RayRole role;
    float waitLo, waitHi;  // seconds of honking a blocking hit starts
};

constexpr std::array<RayLayout, AIVehicle::kRays> kRayLayout = {{
    {-1, -1, 7, RayRole::Left, 2.0f, 5.0f},
    {0, 0, 10, RayRole::Centre, 5.0f, 10.0f},
    {1, 1, 7, RayRole::Right, 2.5f, 5.0f},
    {-1, -3, 6, RayRole::Left, 2.0f, 5.0f},
    {0, 0, -1, RayRole::Rear, 0, 0},  // scaled by rayCastBackLentgh too
    {1, 3, 6, RayRole::Right, 2.5f, 5.0f},
}};

// The rear ray looks 5 m back from the front bumper, scaled like its direction (rayCastBackLentgh ×
// rayCastLentgh): past a car's own length by half a metre or so, so a rolling car brakes for something
// at its tail (a car backing into it, the bike) but never for the car following it.
constexpr float kRearReach = 5.0f;            // metres
constexpr float kSideBlockDistance = 0.5f;    // metres: a side hit this close blocks the car
constexpr float kCentreBlockDistance = 5.0f;  // metres: half the centre ray's 10, never scaled
constexpr float kCentreCorrection = 5.0f;     // the centre ray's L
constexpr float kSideCorrectionBase = 10.0f;  // L = 10 - d, R = d - 10
constexpr float kFastSpeed = 10.0f;           // vehicleSpeed above which a side hit eases the throttle
constexpr float kPlayerBrakeDistance = 5.0f;  // metres from the ray origin
constexpr float kReverseAfter = 3.0f;         // seconds of braking before the car backs up
constexpr float kClearRoadTime = 1.0f;        // seconds without a hit that end the manoeuvre
constexpr float kSameHeading = 0.5f;          // cosine: headings within 60 degrees face the same way

// A ray placed in the world: its origin, its direction (not unit) and how far it looks, metres.
struct Ray {
    Vec3 origin, direction;
    float reach;
};

// Where one of the rays goes for this car, or nothing when the car's scales leave it no length.
std::optional<Ray> placeRay(const RayLayout& ray, const Transform& frame, const AIVehicle& car) {
    const bool rear = ray.role == RayRole::Rear;
    const float forward = ray.reach * car.rayCastLentgh * (rear ? car.rayCastBackLentgh : 1.0f);
    const float reach = rear ? kRearReach * std::abs(forward) : forward;
    const Vec3 direction = frame.transformDirection({ray.spread * car.rayCastAngle, 0, forward});
    if (!(reach > 0) || !(glm::length(direction) > 0)) return std::nullopt;
    return Ray{frame.transformPoint({ray.originX, 0, 0}), direction, reach};
}

// The nearest hit along a ray that is not a collider of the car itself: the rays start at the front
// bumper and the rear one looks back through the car's own body.
std::optional<RaycastHit> nearestOther(PhysicsSystem& physics, const Vec3& origin, const Vec3& direction,
                                       float reach, LayerMask mask, const GameObject& self) {
    for (const RaycastHit& hit : physics.raycastAll(origin, direction, reach, mask, QueryTriggers::Ignore))
        if (hit.collider && &hit.collider->gameObject().transform().root().gameObject() != &self) return hit;
    return std::nullopt;
}

}  // namespace

void AIVehicle::describe(Fields& f) {
    f("vehicleStatus", vehicleStatus)("forwardSpeed", forwardSpeed)("steerSpeed", steerSpeed)(
        "nextNodeDistance", nextNodeDistance)("rayCastLentgh", rayCastLentgh)(
        "rayCastBackLentgh", rayCastBackLentgh)("rayCastAngle", rayCastAngle)("drawGozmos", drawGozmos)(
        "raycastPoint", raycastPoint)("layerMask", layerMask)("trafficStop", trafficStop)(
        "AIActive", AIActive)("currentNode", currentNode)("lastNode", lastNode)("nextNode", nextNode)(
        "wayMove", wayMove)("myStatue", myStatue)("AIAccel", AIAccel)("AISteer", AISteer)("AIBrake", AIBrake)(
        "oneWay", oneWay)("widthDistance", widthDistance)("minWidthDistance", minWidthDistance)(
        "maxWidthDistance", maxWidthDistance)("vehicleSpeed", vehicleSpeed)("horn", horn)(
        "automaticGear", automaticGear)("neutralGear", neutralGear)("currentGear", currentGear)(
        "motorRPM", motorRPM)("powerShift", powerShift)("waitingTime", waitingTime)(
        "raycastSteer", raycastSteer)("currentFwdSpeed", currentFwdSpeed)("stopTimer", stopTimer)(
        "targetAngle", targetAngle)("randomWays", randomWays)("wayActive", wayActive)(
        "waysActive", waysActive)("RearGear", RearGear)("player", player)("nodeComponenet", nodeComponenet)(
        "hittingTimer", hittingTimer);
}

void AIVehicle::start() {
    GameObject* p = AIContoller::playerObject();
    player = p ? p->ref() : Ref<GameObject>();
    currentFwdSpeed = forwardSpeed;
    if (vehicleStatus != VehicleStatus::AI) {
        AIActive = false;
        return;
    }
    AIActive = true;
    const GameObject* current = currentNode.get();
    const Node* node = current ? current->getComponent<Node>() : nullptr;
    if (node && node->mode == "OnWay") oneWay = true;
}

void AIVehicle::onOverlay() {
    const GameObject* rayPointObject = raycastPoint.get();
    if (!drawGozmos || !rayPointObject) return;
    std::optional<WorldCanvas> canvas = WorldCanvas::begin(runtime());
    if (!canvas) return;
    const Color near{1, 0.2f, 0.2f, 1}, wide{1, 0.8f, 0.1f, 1}, back{0.3f, 0.6f, 1, 1};
    for (std::size_t i = 0; i < kRayLayout.size(); ++i) {
        const std::optional<Ray> ray = placeRay(kRayLayout[i], rayPointObject->transform(), *this);
        if (!ray) continue;
        const Color& colour = kRayLayout[i].role == RayRole::Rear ? back : i < 3 ? near : wide;
        canvas->line(ray->origin, ray->origin + glm::normalize(ray->direction) * ray->reach, colour);
    }
    canvas->submit();
}

void AIVehicle::startBlocked(float waitLo, float waitHi) {
    if (waitingTime == 0 && !RearGear) {
        waitingTime = trafficRange(waitLo, waitHi);
        if (AudioSource* h = horn.get()) h->play();
    }
    RearGear = true;
}

void AIVehicle::fixedUpdate() {
    if (!AIActive) return;
    const float dt = clock().deltaTime();

    AIBrake = false;
    trafficStop = false;
    currentFwdSpeed = forwardSpeed;
    if (raycastSteer != 0) raycastSteer = smoothStep(raycastSteer, 0, dt * 10);

    float left = 0, right = 0;
    bool anyHit = false;
    GameObject& self = transform().root().gameObject();
    const GameObject* rayPointObject = raycastPoint.get();
    const Transform& rayFrame = rayPointObject ? rayPointObject->transform() : transform();

    if (PhysicsSystem* physics = runtime().system<PhysicsSystem>()) {
        for (const RayLayout& ray : kRayLayout) {
            const std::optional<Ray> cast = placeRay(ray, rayFrame, *this);
            if (!cast) continue;
            const auto hit =
                nearestOther(*physics, cast->origin, cast->direction, cast->reach, layerMask, self);
            if (!hit) continue;

            const float d = hit->distance;
            switch (ray.role) {
                case RayRole::Left:
                    if (vehicleSpeed > kFastSpeed) currentFwdSpeed -= 1;
                    left = kSideCorrectionBase - d;
                    if (d < kSideBlockDistance) startBlocked(ray.waitLo, ray.waitHi);
                    break;
                case RayRole::Right:
                    if (vehicleSpeed > kFastSpeed) currentFwdSpeed -= 1;
                    right = d - kSideCorrectionBase;
                    if (d < kSideBlockDistance) startBlocked(ray.waitLo, ray.waitHi);
                    break;
                case RayRole::Centre:
                    if (d < kCentreBlockDistance) startBlocked(ray.waitLo, ray.waitHi);
                    left = kCentreCorrection;
                    break;
                case RayRole::Rear:
                    if (vehicleSpeed > 0) AIBrake = true;
                    break;
            }
            // Queue behind a car that stops for a light and faces our way. The headings are compared,
            // not the rotations as quaternions: those still agree to 0.7 at right angles, and a car
            // would queue behind one crossing its way.
            const GameObject& hitRoot = hit->collider->gameObject().transform().root().gameObject();
            if (const AIVehicle* ahead = hitRoot.getComponent<AIVehicle>(); ahead && ahead->trafficStop) {
                if (glm::dot(transform().forward(), ahead->transform().forward()) > kSameHeading)
                    AIBrake = ahead->AIBrake;
            }
            anyHit = true;
        }
    }

    if (const GameObject* p = player.get();
        p && glm::distance(rayFrame.position(), p->transform().position()) < kPlayerBrakeDistance)
        AIBrake = true;

    if (RearGear) {
        if (waitingTime != 0) {
            waitingTime = math::moveToward(waitingTime, 0, dt);
        } else if (anyHit) {
            if (stopTimer != kReverseAfter) {
                stopTimer = math::moveToward(stopTimer, kReverseAfter, dt);
                AIBrake = true;
            }
            hittingTimer = 0;
        } else {
            hittingTimer = math::moveToward(hittingTimer, kClearRoadTime, dt);
            if (hittingTimer == kClearRoadTime) {
                stopTimer = 0;
                RearGear = false;
            }
        }
    }

    if (!AIBrake && !RearGear)
        AIAccel = currentFwdSpeed / 50;
    else
        AIAccel = stopTimer == kReverseAfter ? currentFwdSpeed / -100 : 0;

    raycastSteer = smoothStep(raycastSteer, (left + right) * 50, dt * 5);
    // Mirrored while the car gets ready to back up and while it does: it reverses out of the way.
    const float k = stopTimer == 0 ? 60.0f : -40.0f;
    AISteer = smoothStep(AISteer, targetAngle / k, steerSpeed / 3);

    AIControl();

    // A path end that leads nowhere: stand still until the recycler takes the car.
    const GameObject* next = nextNode.get();
    if (!next) {
        AIBrake = true;
        AIAccel = 0;
        return;
    }
    const Vec3 aim = transform().inverseTransformPoint(next->transform().position());
    targetAngle = std::atan2(aim.x + widthDistance, aim.z) * 57.29578f;
    targetAngle = std::clamp(targetAngle + raycastSteer, -65.0f, 65.0f);
}
