#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

namespace {

// Limits are held hard (most of the error closed per step) but not rigidly, so that a ragdoll
// crumpled against the ground settles instead of fighting its own joints at the 50 Hz step.
constexpr float kStopErp = 0.8f;
constexpr float kStopCfm = 0.0f;
// The middle of the three angles is the one the constraint cannot take past a right angle.
constexpr float kMaxSwing1 = 89.0f;  // degrees

btVector3 perpendicularTo(const btVector3& x) {
    btVector3 p, q;
    btPlaneSpace1(x, p, q);
    return p;
}

btVector3 unitOr(const Vec3& v, const btVector3& fallback) {
    const btVector3 b = toBt(v);
    return finite(b) && b.length2() > 1e-12f ? b.normalized() : fallback;
}

// Twist axis, swing axis and their cross product as a joint frame in the object's frame.
btTransform objectFrameOf(const CharacterJoint& j) {
    const btVector3 x = unitOr(j.axis, btVector3(1, 0, 0));
    btVector3 y = unitOr(j.swingAxis, btVector3(0, 1, 0));
    y -= x * x.dot(y);
    if (y.length2() < 1e-8f) y = perpendicularTo(x);
    y.normalize();
    const btVector3 z = x.cross(y);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    const Vec3 anchor = finite(j.anchor) ? j.anchor * j.transform().lossyScale() : Vec3(0);
    return btTransform(basis, toBt(anchor));
}

float radians(float degrees, float lo, float hi) {
    return std::isfinite(degrees) ? btRadians(std::clamp(degrees, lo, hi)) : 0.0f;
}

btTransform objectPose(const Rigidbody& rb) { return btTransform(toBt(rb.rotation()), toBt(rb.position())); }

// Frame of a body's centre of mass relative to its object.
btTransform comShift(const Rigidbody& rb) {
    return btTransform(btQuaternion::getIdentity(), toBt(-rb.centerOfMass()));
}

}  // namespace

JointState* PhysicsSystem::addJoint(CharacterJoint& j) {
    auto state = std::make_unique<JointState>();
    state->owner = &j;
    JointState* raw = state.get();
    impl_->joints.push_back(std::move(state));
    impl_->structureDirty = true;
    return raw;
}

void PhysicsSystem::removeJoint(JointState* state) {
    destroyConstraint(*state);
    std::erase_if(impl_->joints, [&](const std::unique_ptr<JointState>& j) { return j.get() == state; });
}

void PhysicsSystem::jointChanged(JointState* state) {
    state->dirty = true;
    state->connectedFrame.reset();
    impl_->structureDirty = true;
}

void PhysicsSystem::destroyConstraint(JointState& j) {
    if (j.constraint) impl_->world.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.builtOwn = j.builtOther = nullptr;
}

void PhysicsSystem::dropJointsOn(BodyState& b) {
    btRigidBody* body = b.body.get();
    if (!body) return;
    for (auto& j : impl_->joints)
        if (j->constraint && (j->builtOwn == body || j->builtOther == body)) {
            // Whoever drops the body marks the structure dirty; the joint is made again then.
            destroyConstraint(*j);
            j->dirty = true;
        }
    // Bullet would step a constraint on the freed body (and no sanitizer sees inside Bullet): none
    // may be left, whoever made it.
    if (body->getNumConstraintRefs() > 0) {
        Log::error("{}: a constraint outlived its body; removed", b.owner->gameObject().name());
        while (body->getNumConstraintRefs() > 0) {
            btTypedConstraint* c = body->getConstraintRef(0);
            auto it =
                std::find_if(impl_->joints.begin(), impl_->joints.end(),
                             [c](const std::unique_ptr<JointState>& j) { return j->constraint.get() == c; });
            if (it != impl_->joints.end()) {
                destroyConstraint(**it);
                (*it)->dirty = true;
            } else {
                impl_->world.removeConstraint(c);
            }
        }
    }
}

void PhysicsSystem::buildJoints() {
    for (auto& j : impl_->joints) buildJoint(*j);
}

void PhysicsSystem::buildJoint(JointState& j) {
    CharacterJoint& cj = *j.owner;
    Rigidbody* own = cj.getComponent<Rigidbody>();
    BodyState* ownState = own ? own->state_ : nullptr;
    // A connected body that was set but is gone or off leaves the joint out, never joined to the world.
    const bool toWorld = cj.connectedBody.unsafeRaw() == nullptr;
    Rigidbody* other = cj.connectedBody.get();
    BodyState* otherState = other ? other->state_ : nullptr;
    if (!ownState || !ownState->body || (!toWorld && (!otherState || !otherState->body)) ||
        otherState == ownState) {
        destroyConstraint(j);
        return;
    }
    btRigidBody& ownBody = *ownState->body;
    btRigidBody& otherBody = toWorld ? btTypedConstraint::getFixedBody() : *otherState->body;
    const bool bothFixed = own->isKinematic() && (toWorld || other->isKinematic());
    if (j.constraint && !j.dirty && j.builtOwn == &ownBody &&
        j.builtOther == (toWorld ? nullptr : &otherBody)) {
        j.constraint->setEnabled(!bothFixed);
        return;
    }
    destroyConstraint(j);
    j.dirty = false;

    const btTransform ownFrame = objectFrameOf(cj);
    const Rigidbody* frameOwner = toWorld ? nullptr : other;
    if (!j.connectedFrame || j.frameFor != frameOwner) {
        // Where the joint is now, in the connected object's frame: the rest pose of the limits.
        const btTransform world = objectPose(*own) * ownFrame;
        j.connectedFrame = toWorld ? world : objectPose(*other).inverse() * world;
        j.frameFor = frameOwner;
    }
    const btTransform frameInOther = toWorld ? *j.connectedFrame : comShift(*other) * *j.connectedFrame;
    const btTransform frameInOwn = comShift(*own) * ownFrame;

    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(otherBody, ownBody, frameInOther, frameInOwn,
                                                              RO_XYZ);
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    float low = cj.lowTwistLimit, high = cj.highTwistLimit;
    if (low > high) std::swap(low, high);
    const float s1 = radians(cj.swing1Limit, 0, kMaxSwing1);
    const float s2 = radians(cj.swing2Limit, 0, 180);
    // The constraint measures the twist the other way round from the joint's axis.
    c->setAngularLowerLimit(btVector3(-radians(high, -180, 180), -s1, -s2));
    c->setAngularUpperLimit(btVector3(-radians(low, -180, 180), s1, s2));
    for (int axis = 0; axis < 6; ++axis) {
        c->setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, axis);
        c->setParam(BT_CONSTRAINT_STOP_CFM, kStopCfm, axis);
    }
    c->setEnabled(!bothFixed);
    // The joined bodies never collide with each other: their shapes overlap at the joint.
    impl_->world.addConstraint(c.get(), true);
    j.builtOwn = &ownBody;
    j.builtOther = toWorld ? nullptr : &otherBody;
    j.constraint = std::move(c);
}
