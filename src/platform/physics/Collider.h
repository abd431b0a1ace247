#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class PhysicsSystem;
class Rigidbody;
struct ColliderState;

// The base of every collider. A collider under an object with a Rigidbody (on itself or an ancestor)
// becomes part of that body; otherwise it is static geometry. Triggers report overlaps instead of
// colliding.
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return trigger_; }
    // Switching to a trigger ends its collisions (exit hooks), switching back ends its overlaps.
    void setTrigger(bool trigger);
    // The body this collider is part of, or null for static geometry and before it is enabled.
    Rigidbody* attachedRigidbody() const;

    // Offset of the shape from the object's origin, in the object's frame (metres).
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

protected:
    // Call after changing a shape parameter: the shape is rebuilt before the next step or query.
    void shapeChanged();
    Vec3 center_{0, 0, 0};

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    ColliderState* state_ = nullptr;  // owned by the system while enabled
    bool trigger_ = false;
};
