/*
 * Ties an enabled joint to the record the physics system keeps for it; the constraint itself is
 * built from that record later, so enabling a joint does not yet join anything.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

CharacterJoint::~CharacterJoint() {
    if (state_ && system_) system_->removeJoint(state_);
}

void CharacterJoint::describe(Fields& f) {
    f("connectedBody", connectedBody)("anchor", anchor)("axis", axis)("swingAxis", swingAxis)(
        "lowTwistLimit", lowTwistLimit)("highTwistLimit", highTwistLimit)("swing1Limit", swing1Limit)(
        "swing2Limit", swing2Limit);
}

void CharacterJoint::onEnable() {
    system_ = runtime().system<PhysicsSystem>();
    if (system_ && !state_) state_ = system_->addJoint(*this);
}

void CharacterJoint::onDisable() {
    if (state_ && system_) system_->removeJoint(state_);
    // Cleared so that the destructor does not remove the same record twice and a later onEnable
    // adds a new one.
    state_ = nullptr;
}

void CharacterJoint::refresh() {
    if (state_ && system_) system_->jointChanged(state_);
}

bool CharacterJoint::isJoined() const { return state_ && state_->constraint; }
