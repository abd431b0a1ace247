#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsTypes.h"

class PhysicsSystem;
struct BodyState;

// A simulated body. Its colliders are those on its object and on child objects that have no body of
// their own (bodies may sit below bodies, like the bones of a ragdoll; each keeps its own pose). Writing
// the object's transform teleports the body, except that a kinematic body follows it with the
// velocity of the move (so it carries that velocity when it turns dynamic; a jump of more than 5 m
// is a placement, at rest). The system writes the simulated pose back after each step (or, with
// interpolation, a blend of the last two steps once a frame), parents first. A collider whose body
// is disabled takes no part. Velocities in m/s and rad/s, world frame.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }  // kg
    void setMass(float kg);
    float drag() const { return drag_; }  // 1/s
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }  // 1/s
    void setAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    bool interpolate() const { return interpolate_; }
    void setInterpolate(bool on) { interpolate_ = on; }
    // RigidbodyConstraints bits.
    int constraints() const { return constraints_; }
    void setConstraints(int bits);

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(const Vec3& worldPoint) const;

    // Centre of mass in the object's frame (metres); changing it moves neither body nor object.
    const Vec3& centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const Vec3& local);
    Vec3 worldCenterOfMass() const;

    // The simulated pose of the object (not the interpolated one the transform may show).
    Vec3 position() const;
    Quat rotation() const;
    // Moves to the pose at the next step: kinematic bodies sweep there (pushing what they meet),
    // dynamic ones are placed there keeping their velocity.
    void movePosition(const Vec3& p);
    void moveRotation(const Quat& q);
    // The rotation the body takes at the next step: a pending moveRotation, else the simulated one.
    Quat nextRotation() const;
    // Places the body at a pose at once, at rest, dropping any pending move.
    void teleport(const Vec3& position, const Quat& rotation);

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    void applySettings();
    bool checkFinite(const Vec3& v, const char* what) const;

    PhysicsSystem* system_ = nullptr;
    BodyState* state_ = nullptr;  // owned by the system while enabled
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool interpolate_ = false;
    int constraints_ = RigidbodyConstraints::None;
    Vec3 centerOfMass_{0, 0, 0};
    Vec3 velocity_{0, 0, 0};  // kept while not in the world
    Vec3 angularVelocity_{0, 0, 0};
};
