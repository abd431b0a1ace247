/*
 * Connects a body component to its simulated counterpart in the physics system. While enabled,
 * state_ points at the system's record, and velocity and pose are read from the Bullet body there;
 * while disabled it is null, and the stored velocities and the transform stand in. Setters
 * validate input first, then keep the value and pass it on if a body exists. Forces and torques
 * act only on an enabled, non-kinematic body, while movePosition and moveRotation leave a target
 * for the next step.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"

// After onDisable state_ is null, so the body is not removed twice.
Rigidbody::~Rigidbody() {
    if (state_ && system_) system_->removeBody(state_);
}

void Rigidbody::describe(Fields& f) {
    f("mass", mass_, Limit::positive())("drag", drag_, Limit::nonNegative())(
        "angularDrag", angularDrag_, Limit::nonNegative())("useGravity", useGravity_)(
        "isKinematic", kinematic_)("interpolate", interpolate_)("constraints", constraints_)(
        "centerOfMass", centerOfMass_)("velocity", velocity_)("angularVelocity", angularVelocity_);
}

// Without a physics system state_ stays null and the component behaves as if disabled. The state_
// test keeps a repeated enable from adding a second body.
void Rigidbody::onEnable() {
    system_ = runtime().system<PhysicsSystem>();
    if (system_ && !state_) state_ = system_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (state_ && system_) {
        // Read through the getters while the body still exists; once state_ is null the same
        // getters return these kept values.
        velocity_ = velocity();
        angularVelocity_ = angularVelocity();
        system_->removeBody(state_);
    }
    state_ = nullptr;
}

void Rigidbody::applySettings() {
    if (state_) system_->applySettings(*state_);
}

// Callers drop the whole call on false, since a NaN taken into the body would spread through its
// velocity and pose.
bool Rigidbody::checkFinite(const Vec3& v, const char* what) const {
    if (finite(v)) return true;
    Log::error("{}: Rigidbody {} got a non-finite value; ignored", gameObject().name(), what);
    return false;
}

void Rigidbody::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0) {
        Log::error("{}: Rigidbody mass must be positive, got {}; kept {}", gameObject().name(), kg, mass_);
        return;
    }
    // An unchanged mass returns early, so setting it every frame does not re-apply the settings.
    if (kg == mass_) return;
    mass_ = kg;
    applySettings();
}

void Rigidbody::setDrag(float d) {
    if (std::isfinite(d) && d >= 0) drag_ = d;
}

void Rigidbody::setAngularDrag(float d) {
    if (std::isfinite(d) && d >= 0) angularDrag_ = d;
}

void Rigidbody::setUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    applySettings();
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (state_) {
        state_->dirty = true;  // mesh colliders may join or leave
        system_->impl().structureDirty = true;
        applySettings();
    }
}

// Bits outside FreezeAll (126) are masked off before the comparison, so 129 becomes 0 and counts
// as None.
void Rigidbody::setConstraints(int bits) {
    // Riding code sets its constraints every step; only a change re-applies (and wakes the body).
    bits &= RigidbodyConstraints::FreezeAll;
    if (bits == constraints_) return;
    constraints_ = bits;
    applySettings();
}

Vec3 Rigidbody::velocity() const { return state_ ? toVec(state_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
    if (!checkFinite(v, "velocity")) return;
    velocity_ = v;
    if (state_) {
        // The linear factor scales each axis, so an axis with factor 0 gets no velocity even if
        // the caller asks for one.
        state_->body->setLinearVelocity(toBt(v) * state_->body->getLinearFactor());
        // A zero velocity leaves a sleeping body asleep.
        if (v != Vec3(0)) state_->body->activate();
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return state_ ? toVec(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (!checkFinite(w, "angular velocity")) return;
    angularVelocity_ = w;
    if (state_) {
        state_->body->setAngularVelocity(toBt(w));
        if (w != Vec3(0)) state_->body->activate();
    }
}

// Linear velocity plus spin crossed with the offset from the centre of mass: spinning at 2 rad/s
// about Y, a point 1 m along X gains -2 m/s in Z. Without a body only the kept linear velocity is
// returned.
Vec3 Rigidbody::pointVelocity(const Vec3& p) const {
    if (!state_) return velocity_;
    const btRigidBody& b = *state_->body;
    return toVec(b.getVelocityInLocalPoint(toBt(p) - b.getCenterOfMassPosition()));
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    if (!checkFinite(local, "centre of mass")) return;
    if (local == centerOfMass_) return;
    const Vec3 old = centerOfMass_;
    centerOfMass_ = local;
    // centerOfMass_ already holds the new value, so the old offset has to be handed over
    // separately.
    if (state_) system_->setBodyCenterOfMass(*state_, old);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return state_ ? toVec(state_->body->getCenterOfMassPosition())
                  : transform().transformPoint(centerOfMass_);
}

// Bullet's transform sits at the centre of mass, so the offset is taken out to get the object's
// origin.
Vec3 Rigidbody::position() const {
    if (!state_) return transform().position();
    Vec3 p;
    Quat q;
    objectPoseOf(state_->body->getWorldTransform(), centerOfMass_, p, q);
    return p;
}

Quat Rigidbody::rotation() const {
    if (!state_) return transform().rotation();
    return glm::normalize(toQuat(state_->body->getWorldTransform().getRotation()));
}

// With a body this only records the target; a second call before the step replaces the first.
void Rigidbody::movePosition(const Vec3& p) {
    if (!checkFinite(p, "move position")) return;
    if (state_)
        state_->movePos = p;
    else
        transform().setPosition(p);
}

void Rigidbody::moveRotation(const Quat& q) {
    if (!std::isfinite(q.w) || !checkFinite(Vec3(q.x, q.y, q.z), "move rotation")) return;
    // A quaternion of almost no length has no direction to normalize, so it is ignored.
    if (glm::length(q) < 1e-6f) return;
    if (state_)
        state_->moveRot = glm::normalize(q);
    else
        transform().setRotation(q);
}

Quat Rigidbody::nextRotation() const {
    if (state_ && state_->moveRot) return *state_->moveRot;
    return rotation();
}

// Both inputs are checked before anything changes, so a rejected call leaves pose, pending moves
// and velocity as they were.
void Rigidbody::teleport(const Vec3& position, const Quat& rotation) {
    if (!checkFinite(position, "teleport position")) return;
    if (!std::isfinite(rotation.w) ||
        !checkFinite(Vec3(rotation.x, rotation.y, rotation.z), "teleport rotation"))
        return;
    const Quat q = glm::normalize(rotation);
    transform().setPositionAndRotation(position, q);
    if (state_) {
        // The simulated pose changes now too, so what reads the body later this frame sees it.
        state_->movePos.reset();
        state_->moveRot.reset();
        const btTransform pose = bodyTransformFor(position, q, centerOfMass_);
        state_->body->setWorldTransform(pose);
        state_->body->setInterpolationWorldTransform(pose);
        // Equal previous and current poses keep interpolation from blending across the jump.
        state_->prevPos = state_->currPos = position;
        state_->prevRot = state_->currRot = q;
        // Needed here because the zero velocities set below do not wake the body.
        state_->body->activate();
    }
    setVelocity(Vec3(0));
    setAngularVelocity(Vec3(0));
}

// Calls on a disabled or kinematic body are dropped, not queued. The mass-free modes multiply by
// mass_ to cancel Bullet's division: a VelocityChange of 2 m/s on 50 kg becomes an impulse of 100
// N·s, which yields 2 m/s again. Impulses change the velocity at once, while forces add up until
// the step.
void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!checkFinite(force, "force") || !state_ || kinematic_) return;
    btRigidBody& b = *state_->body;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            b.applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b.applyCentralImpulse(f * mass_);
            break;
    }
    if (force != Vec3(0)) b.activate();
}

// Uses the simulated rotation, which can differ from an interpolated transform.
void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    addForce(rotation() * localForce, mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!checkFinite(force, "force") || !checkFinite(worldPoint, "force position") || !state_ || kinematic_)
        return;
    btRigidBody& b = *state_->body;
    // Lever arm from the centre of mass, not the object's origin; a force applied exactly there
    // causes no spin.
    const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            b.applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            b.applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            b.applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            b.applyImpulse(f * mass_, rel);
            break;
    }
    if (force != Vec3(0)) b.activate();
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!checkFinite(torque, "torque") || !state_ || kinematic_) return;
    btRigidBody& b = *state_->body;
    const btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b.applyTorque(t);
            break;
        case ForceMode::Impulse:
            b.applyTorqueImpulse(t);
            break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Mass-free modes change the angular velocity directly (acceleration over the step).
            const btVector3 dw =
                t * b.getAngularFactor() * (mode == ForceMode::Acceleration ? Clock::kFixedStep : 1.0f);
            // Bullet's setter does not apply the angular factor, which is why dw already includes
            // it.
            b.setAngularVelocity(b.getAngularVelocity() + dw);
            break;
        }
    }
    if (torque != Vec3(0)) b.activate();
}

void Rigidbody::addRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    addTorque(rotation() * localTorque, mode);
}

bool Rigidbody::isSleeping() const { return state_ && !state_->body->isActive(); }

// Velocities are cleared first so that the body does not resume its old motion when something
// wakes it.
void Rigidbody::sleep() {
    if (!state_ || kinematic_) return;
    state_->body->setLinearVelocity(btVector3(0, 0, 0));
    state_->body->setAngularVelocity(btVector3(0, 0, 0));
    state_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    // The forced form also activates kinematic bodies, which a plain activate() skips.
    if (state_) state_->body->activate(true);
}
