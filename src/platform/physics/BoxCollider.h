#pragma once

#include "platform/physics/Collider.h"

// A box around center, of full size `size` (metres) in the object's frame.
class BoxCollider : public Collider {
public:
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);
    void describe(Fields& f) override;

private:
    Vec3 size_{1, 1, 1};
};
