#pragma once

#include "platform/physics/Collider.h"

// A capsule around center along one of the object's axes (0 x, 1 y, 2 z); height in metres includes
// both caps.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);
    void describe(Fields& f) override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};
