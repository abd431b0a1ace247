#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

// Turns its object to look away from a target (a rear-view camera, a tail part).
class RearLookAt : public Behaviour {
public:
    Ref<Transform> target;
    Vec3 position{0};  // offset, metres

    void describe(Fields& f) override;
    void update() override;
};
