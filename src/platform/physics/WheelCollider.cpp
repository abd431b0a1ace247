/*
 * Keeps a wheel registered with the physics system while it is enabled, and answers questions
 * about it from the last solved step. onEnable, onDisable and the destructor share registered_, so
 * a wheel is added once and removed once per enabling. Contact, compression and spin angle are
 * read here, but WheelSolver::solve advances them.
 */
#include "platform/physics/WheelCollider.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

WheelCollider::~WheelCollider() {
    if (registered_ && system_) system_->removeWheel(*this);
}

void WheelCollider::describe(Fields& f) {
    f("radius", radius, Limit::positive())("mass", mass, Limit::positive())(
        "wheelDampingRate", wheelDampingRate, Limit::nonNegative())(
        "suspensionDistance", suspensionDistance, Limit::nonNegative())("suspensionSpring", suspensionSpring)(
        "forwardFriction", forwardFriction)("sidewaysFriction", sidewaysFriction)("motorTorque", motorTorque)(
        "brakeTorque", brakeTorque, Limit::nonNegative())("steerAngle", steerAngle);
}

void WheelCollider::onEnable() {
    system_ = runtime().system<PhysicsSystem>();
    if (system_ && !registered_) system_->addWheel(*this);
    registered_ = system_ != nullptr;
}

void WheelCollider::onDisable() {
    if (registered_ && system_) system_->removeWheel(*this);
    registered_ = false;
    // Without this reset a disabled wheel would go on reporting the ground it last touched.
    grounded_ = false;
    hit_ = {};
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    hit = grounded_ ? hit_ : WheelHit{};
    return grounded_;
}

Rigidbody* WheelCollider::attachedRigidbody() const { return gameObject().getComponentInParent<Rigidbody>(); }

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    const Quat holder = t.rotation();
    // With 0.3 m of travel and 0.1 m of compression the centre hangs 0.2 m below the holder; in
    // the air it hangs the full 0.3 m.
    const float drop = std::max(0.0f, suspensionDistance - compression_);
    position = t.position() - (holder * Vec3(0, 1, 0)) * drop;
    // Quaternion products act right to left: the spin about the axle comes first, so steering
    // turns the axle with the wheel.
    rotation = holder * glm::angleAxis(steerAngle * math::kDeg2Rad, Vec3(0, 1, 0)) *
               glm::angleAxis(spinAngle_ * math::kDeg2Rad, Vec3(1, 0, 0));
}
