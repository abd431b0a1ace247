#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Skidmarks;
class WheelCollider;

// Lays a tyre mark under its physics wheel while the tyre slides sideways. Its vehicle disables it
// while the wheel is in the air, which keeps the trail open: the first mark after landing joins the
// last one before take-off.
class WheelSkidmarks : public Behaviour {
public:
    Ref<GameObject> skidCaller;  // the root of the wheel's vehicle
    float startSlipValue = 0.4f;
    Ref<Skidmarks> skidmarks;
    int lastSkidmark = -1;  // running index of this wheel's last section; -1: no open trail
    Ref<WheelCollider> wheel_col;

    void describe(Fields& f) override;
    void start() override;
    void fixedUpdate() override;
};
