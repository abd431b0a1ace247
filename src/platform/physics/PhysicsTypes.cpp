/*
 * Supplies the behaviour behind the plain physics value types and registers the physics components
 * under their names. Hit and collision records hold bare pointers, and their accessors turn a
 * missing collider or object into null or an empty tag. The describe methods list tunable numbers
 * with their limits, and the friction curve's numbers are read back by evaluate.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelCollider.h"

#include <cmath>

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

const std::string& Collision::tag() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none;
    return gameObject ? gameObject->tag() : none;
}

Transform* Collision::transform() const { return gameObject ? &gameObject->transform() : nullptr; }

void WheelFrictionCurve::describe(Fields& f) {
    f("extremumSlip", extremumSlip, Limit::nonNegative())("extremumValue", extremumValue)(
        "asymptoteSlip", asymptoteSlip, Limit::nonNegative())("asymptoteValue", asymptoteValue)(
        "stiffness", stiffness, Limit::nonNegative());
}

float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::abs(slip);
    if (extremumSlip > 0 && s <= extremumSlip) return extremumValue * s / extremumSlip;
    // Also catches an asymptote at or before the extremum, where the division below would have a
    // zero or negative width.
    if (s >= asymptoteSlip || asymptoteSlip <= extremumSlip)
        return s <= extremumSlip ? extremumValue : asymptoteValue;
    // A smooth fall from the extremum to the asymptote.
    const float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    const float smooth = t * t * (3 - 2 * t);
    return extremumValue + (asymptoteValue - extremumValue) * smooth;
}

void JointSpring::describe(Fields& f) {
    f("spring", spring)("damper", damper)("targetPosition", targetPosition);
}

void registerPhysicsTypes(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<CharacterJoint>("CharacterJoint");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
    registry.add<WheelCollider>("WheelCollider");
}
