#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

class Collider;
class Fields;
class GameObject;
class Rigidbody;
class Transform;

// How a force or torque given to a body is applied.
enum class ForceMode {
    Force,           // newtons, over the step
    Impulse,         // newton-seconds, at once
    Acceleration,    // m/s², over the step, mass ignored
    VelocityChange,  // m/s, at once, mass ignored
};

// Bits of Rigidbody::constraints. Positions freeze along world axes, rotations about the body's own axes.
struct RigidbodyConstraints {
    static constexpr int None = 0;
    static constexpr int FreezePositionX = 2;
    static constexpr int FreezePositionY = 4;
    static constexpr int FreezePositionZ = 8;
    static constexpr int FreezeRotationX = 16;  // pitch
    static constexpr int FreezeRotationY = 32;  // yaw
    static constexpr int FreezeRotationZ = 64;  // roll
    static constexpr int FreezePosition = 14;
    static constexpr int FreezeRotation = 112;
    static constexpr int FreezeAll = 126;
};

// Whether a query reports trigger colliders.
enum class QueryTriggers { Collide, Ignore };

// A 32-bit set of layers; bit n is layer n.
using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask layerBit(int layer) { return 1u << (static_cast<unsigned>(layer) & 31u); }
// Layer 2 ("Ignore Raycast") is passed through by the ray casts that do not name their layers.
constexpr LayerMask kDefaultRaycastLayers = ~layerBit(2);

// The closest (or one of all) hits of a ray or sphere cast.
struct RaycastHit {
    Vec3 point{0};       // world, metres
    Vec3 normal{0};      // world, unit
    float distance = 0;  // metres along the cast
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// One point of a contact between two colliders, seen from the receiving side.
struct ContactPoint {
    Vec3 point{0};         // world, metres
    Vec3 normal{0};        // world, unit, pointing from the other collider towards this one
    float separation = 0;  // metres, negative when penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// The record handed to the collision hooks: everything about the other side of the contact.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // its object
    Rigidbody* rigidbody = nullptr;    // its body, or null for static geometry
    Vec3 relativeVelocity{0};          // m/s, of the other side relative to this one, before the step
    std::vector<ContactPoint> contacts;
    const std::string& tag() const;
    Transform* transform() const;
};

// A tyre's force against its slip: rises linearly to the extremum, falls to the asymptote and stays.
// Slip is a velocity ratio; the value scales the wheel's load.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
    void describe(Fields& f);
    // The curve's value at |slip|, stiffness not applied.
    float evaluate(float slip) const;
};

// Suspension spring: stiffness in N/m, damping in N·s/m, rest point along the travel
// (0 fully extended, 1 fully compressed).
struct JointSpring {
    float spring = 35000;
    float damper = 4500;
    float targetPosition = 0.5f;
    void describe(Fields& f);
};

// A wheel's contact with the ground in the last step.
struct WheelHit {
    Vec3 point{0};          // world, metres: where the tyre touches
    Vec3 normal{0};         // world, unit
    Vec3 forwardDir{0};     // world, unit: rolling direction in the ground plane
    Vec3 sidewaysDir{0};    // world, unit
    float force = 0;        // newtons along the suspension
    float forwardSlip = 0;  // negative while driving harder than rolling, positive while braking
    float sidewaysSlip = 0;
    Collider* collider = nullptr;
};
