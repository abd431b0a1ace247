#pragma once

#include "platform/physics/Collider.h"

// A sphere around center; radius in metres.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    void describe(Fields& f) override;

private:
    float radius_ = 0.5f;
};
