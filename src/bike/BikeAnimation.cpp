#include "bike/BikeAnimation.h"

#include "bike/BikeControl.h"
#include "platform/anim/Ragdoll.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr float kCrashRayLength = 1.0f;  // metres ahead of the event point
constexpr float kCrashSpeed = 50;        // bike speed above which a hit throws the rider off
constexpr float kSteerSpeed = 50;        // bike speed above which the rider leans with the steering
constexpr float kLeftFootSpeed = 30;     // below it the left foot leaves its peg (put down)
constexpr float kAirGrace = 2.0f;        // counted down at 10 per second: 0.2 s
constexpr float kLiftForce = 10000;      // newtons up when the bike is put back

}  // namespace

void BikeAnimation::IKPointsClass::describe(Fields& f) {
    f("rightHand", rightHand)("leftHand", leftHand)("rightFoot", rightFoot)("leftFoot", leftFoot);
}

void BikeAnimation::describe(Fields& f) {
    f("ikActive", ikActive)("RestTime", RestTime, Limit::nonNegative())("IKPoints", IKPoints)(
        "myBike", myBike)("player", player)("eventPoint", eventPoint)("crashSound", crashSound)(
        "timer", timer)("steer", steer)("speed", speed)("groundedTime", groundedTime)("grounded", grounded);
}

void BikeAnimation::awake() {
    if (Transform* bike = myBike.get()) {
        BikeScript = refTo(bike->gameObject().getComponent<BikeControl>());
        bikeRigidbody = refTo(bike->gameObject().getComponent<Rigidbody>());
    }
    if (Transform* rider = player.get()) {
        animator = refTo(rider->gameObject().getComponent<Animator>());
        myPosition = rider->localPosition();
        myRotation = rider->localRotation();
    }
    DisableRagdoll(true);
}

void BikeAnimation::update() {
    BikeControl* bike = BikeScript.get();
    if (!bike) return;
    const float dt = clock().deltaTime();

    if (timer != 0) timer = math::moveToward(timer, 0, dt);
    if (bike->speed > kCrashSpeed && crashRayHits()) throwOff(*bike);
    if (timer == 0) seat(*bike);
    if (animator && animator->enabled()) updateParameters(*bike, dt);
}

bool BikeAnimation::crashRayHits() {
    const Transform* origin = eventPoint.get();
    const BikeControl* bike = BikeScript.get();
    auto* physics = runtime().system<PhysicsSystem>();
    if (!origin || !bike || !physics) return false;
    // In the air the ray looks a little down, at the ground the bike is about to land on.
    const Vec3 direction =
        glm::normalize(bike->grounded ? origin->forward() : origin->transformDirection({0, -0.25f, 1}));
    // Trigger volumes are not things to crash into.
    const auto hit = physics->raycast(origin->position(), direction, kCrashRayLength, kDefaultRaycastLayers,
                                      QueryTriggers::Ignore);
    if (!hit || !hit->collider) return false;
    // The bike does not crash into its own parts (nor the rider into itself).
    return &hit->collider->transform().root() != &transform().root();
}

void BikeAnimation::throwOff(BikeControl& bike) {
    if (Transform* rider = player.get(); rider && rider->parent()) {
        if (AudioSource* sound = crashSound.get()) sound->play();
        rider->setParent(nullptr, true);
    }
    DisableRagdoll(true);
    if (Animator* a = animator.get()) a->setEnabled(false);
    bike.crash = true;
    timer = RestTime;
}

void BikeAnimation::seat(BikeControl& bike) {
    if (Animator* a = animator.get()) a->setEnabled(true);
    DisableRagdoll(false);
    if (Transform* rider = player.get()) {
        if (Transform* body = bike.bikeSetting.MainBody.get()) rider->setParent(body, false);
        rider->setLocalPosition(myPosition);
        rider->setLocalRotation(myRotation);
    }
    if (!bike.crash) return;
    if (Rigidbody* body = bikeRigidbody.get()) {
        body->addForce({0, kLiftForce, 0});
        body->moveRotation(math::fromEuler({0, math::toEuler(body->rotation()).y, 0}));
    }
    bike.crash = false;
}

void BikeAnimation::updateParameters(const BikeControl& bike, float dt) {
    // `grounded` is still last frame's here: a rider who just landed waits one frame to lean.
    if (bike.speed > kSteerSpeed && grounded)
        steer = bike.steer;
    else
        steer = math::moveToward(steer, 0, dt * 10);

    if (bike.grounded) {
        grounded = true;
        groundedTime = kAirGrace;
    } else {
        groundedTime = math::moveToward(groundedTime, 0, dt * 10);
        if (groundedTime == 0) grounded = false;
    }

    speed = bike.currentGear <= 0 && bike.Backward ? -bike.speed : bike.speed;

    Animator& a = *animator;
    a.setFloat("speed", speed);
    a.setFloat("right", steer);
    a.setBool("grounded", grounded);
}

void BikeAnimation::onAnimatorIK(Animator& a) {
    if (!animator || !animator->enabled()) return;
    if (!ikActive) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 0);
        a.setIKRotationWeight(AvatarIKGoal::RightHand, 0);
        return;
    }
    // A limb is pinned only when its grip point is given this pass; the animator keeps goals from
    // earlier passes, and a full weight on one of those would hold the limb where the bike was.
    auto pin = [&a](AvatarIKGoal goal, const Ref<Transform>& point) {
        const Transform* t = point.get();
        if (!t) return;
        a.setIKPositionWeight(goal, 1);
        a.setIKRotationWeight(goal, 1);
        a.setIKPosition(goal, t->position());
        a.setIKRotation(goal, t->rotation());
    };
    pin(AvatarIKGoal::LeftHand, IKPoints.leftHand);
    if (speed <= -1) return;  // reversing: the rider looks back and pushes with the feet
    pin(AvatarIKGoal::RightHand, IKPoints.rightHand);
    pin(AvatarIKGoal::RightFoot, IKPoints.rightFoot);
    const BikeControl* bike = BikeScript.get();
    if (bike && bike->speed > kLeftFootSpeed) pin(AvatarIKGoal::LeftFoot, IKPoints.leftFoot);
}

void BikeAnimation::DisableRagdoll(bool active) {
    Transform* rider = player.get();
    if (!rider) return;
    GameObject& root = rider->gameObject();
    for (Ragdoll* ragdoll : root.getComponentsInChildren<Ragdoll>(true))
        if (ragdoll->isLimp() != active) ragdoll->setLimp(active);
    for (Rigidbody* body : root.getComponentsInChildren<Rigidbody>(true)) body->setKinematic(!active);
    for (Collider* collider : root.getComponentsInChildren<Collider>(true)) collider->setEnabled(active);
}
