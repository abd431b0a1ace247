#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

class PhysicsSystem;
class Rigidbody;
struct JointState;

// Joins the body on its object to `connectedBody` (none: to the world) at `anchor` (in this object's
// frame) like a shoulder or a knee: a twist about `axis` within [lowTwistLimit, highTwistLimit] and
// swings about `swingAxis` and the axis at right angles to both within ±swing1Limit and ±swing2Limit
// (degrees). The joint lives while both bodies are in the world; a kinematic body simply drags the
// other along.
class CharacterJoint : public Component {
public:
    ~CharacterJoint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};
    Vec3 axis{1, 0, 0};
    Vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    JointState* state_ = nullptr;  // owned by the system while enabled
};
