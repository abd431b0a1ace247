/*
 * Creates a physics wheel at a visible wheel's place and copies suspension and body values into
 * it.
 */
#include "bike/WheelMount.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/WheelCollider.h"

namespace wheelmount {

WheelCollider& hang(Transform& root, const Transform& wheel) {
    GameObject* holder =
        root.gameObject().scene().createObject(wheel.gameObject().name() + "WheelCollider", &root);
    // Position comes from the wheel but rotation from the root, so the visible wheel's own spin
    // does not tilt the collider.
    holder->transform().setPositionAndRotation(wheel.position(), math::fromEuler(root.eulerAngles()));
    return *holder->addComponent<WheelCollider>();
}

// Settings of the collider not named here keep their values.
void fit(WheelCollider& c, const Suspension& s) {
    c.suspensionDistance = s.travel;
    c.suspensionSpring.spring = s.spring;
    c.suspensionSpring.damper = s.damper;
    c.radius = s.radius;
    c.mass = s.mass;
}

}  // namespace wheelmount
