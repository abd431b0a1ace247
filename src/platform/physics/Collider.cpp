/*
 * Registers enabled colliders with the physics system and tells it when one changes. Setters store
 * the value first and then report it through the state record, which is held only between onEnable
 * and onDisable; without a record they just store the value. The box, sphere and capsule setters
 * all go through shapeChanged.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

Collider::~Collider() {
    // A collider destroyed while still enabled gives up its record here; after onDisable state_ is
    // null and nothing is left to do.
    if (state_ && system_) system_->removeCollider(state_);
}

void Collider::describe(Fields& f) { f("isTrigger", trigger_)("center", center_); }

void Collider::onEnable() {
    system_ = runtime().system<PhysicsSystem>();
    if (system_ && !state_) state_ = system_->addCollider(*this);
}

void Collider::onDisable() {
    if (state_ && system_) system_->removeCollider(state_);
    state_ = nullptr;
}

void Collider::setTrigger(bool trigger) {
    // An unchanged value returns early, so the system is not told of a switch that did not happen.
    if (trigger_ == trigger) return;
    trigger_ = trigger;
    // The flag is true for a switch of trigger; shapeChanged passes false.
    if (state_) system_->colliderChanged(state_, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!state_ || !state_->body) return nullptr;
    return state_->body->owner;
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (state_) system_->colliderChanged(state_, false);
}

void BoxCollider::describe(Fields& f) {
    Collider::describe(f);
    f("size", size_, Limit::positive());
}

void BoxCollider::setSize(const Vec3& s) {
    size_ = s;
    shapeChanged();
}

void SphereCollider::describe(Fields& f) {
    Collider::describe(f);
    f("radius", radius_, Limit::positive());
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::describe(Fields& f) {
    Collider::describe(f);
    f("radius", radius_, Limit::positive())("height", height_, Limit::positive())("direction", direction_,
                                                                                  Limit::range(0, 2));
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = axis;
    shapeChanged();
}
