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
// (degrees), measured from the bodies' relative pose when the joint was first made. The joint lives
// while both bodies are in the world (a connected body that is set but gone or off joins nothing, it
// never falls back to the world) and is made again whenever either body is; the two joined bodies
// never collide with each other. A kinematic body simply drags the other along.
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

    // Call after changing the fields of an enabled joint: it is made again from them (and from the
    // bodies' poses at that moment) before the next step.
    void refresh();
    // Whether the constraint is in the world now (both bodies are there).
    bool isJoined() const;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    JointState* state_ = nullptr;  // owned by the system while enabled
};
