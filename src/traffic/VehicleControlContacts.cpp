#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "traffic/AIVehicle.h"
#include "traffic/TrafficStats.h"
#include "traffic/VehicleControl.h"

void VehicleControl::onCollisionEnter(const Collision& collision) {
    TrafficStats* stats = runtime().system<TrafficStats>();
    if (!stats || !collision.gameObject) return;
    // The other car's collider may sit on a child of the object that carries its driver.
    const GameObject* other = collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
    const AIVehicle* driver = other->getComponentInParent<AIVehicle>();
    if (!driver || &driver->gameObject() == &gameObject()) return;
    stats->carsTouched(gameObject(), driver->gameObject());
}
