#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

class PhysicsSystem;
class Rigidbody;

// A wheel on its holder object (a child of a body's object). The holder marks the top of the
// suspension; the wheel's centre travels down the holder's -y axis by up to suspensionDistance.
// Every step the system sweeps the wheel's sphere along the suspension, pushes the body with the
// spring and damper, spins the wheel from motor and brake torque and the tyre's grip, and applies
// the tyre's force at the contact. The wheel rolls along the holder's +z turned by steerAngle about
// its +y.
class WheelCollider : public Component {
public:
    ~WheelCollider() override;

    float radius = 0.5f;              // metres
    float mass = 20;                  // kg; sets the wheel's spin inertia (solid disc)
    float wheelDampingRate = 0.25f;   // N·m·s: spin lost to bearings
    float suspensionDistance = 0.3f;  // metres of travel
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, >= 0
    float steerAngle = 0;   // degrees about the holder's up axis

    // Spin in revolutions per minute, positive rolling forward.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    // The last step's contact; false (and an all-zero hit) in the air.
    bool getGroundHit(WheelHit& hit) const;
    // World pose of the wheel's centre with steering and spin, for the visible wheel.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    // Current compression of the suspension, metres (0 fully extended).
    float compression() const { return compression_; }
    Rigidbody* attachedRigidbody() const;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    friend class WheelSolver;

    PhysicsSystem* system_ = nullptr;
    bool registered_ = false;
    bool reportedBad_ = false;
    float omega_ = 0;      // rad/s
    float spinAngle_ = 0;  // degrees
    float rpm_ = 0;
    float compression_ = 0;
    float lastBrake_ = 0;
    bool grounded_ = false;
    WheelHit hit_;
};
