#include "platform/physics/CharacterJoint.h"

#include "platform/core/Fields.h"
#include "platform/physics/Rigidbody.h"

CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::describe(Fields& f) {
    f("connectedBody", connectedBody)("anchor", anchor)("axis", axis)("swingAxis", swingAxis)(
        "lowTwistLimit", lowTwistLimit)("highTwistLimit", highTwistLimit)("swing1Limit", swing1Limit)(
        "swing2Limit", swing2Limit);
}
void CharacterJoint::onEnable() {}
void CharacterJoint::onDisable() {}
