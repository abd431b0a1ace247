#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

// Turns its object by dragging a finger: up and down over the screen's height is 90 degrees of
// pitch, across its width 180 degrees of yaw (reversed while the view is upside down).
class RotateCameraOnTouch : public Behaviour {
public:
    Vec3 firstpoint{0, 0, 0};   // screen position where the drag began
    Vec3 secondpoint{0, 0, 0};  // screen position of the finger now
    float xAngle = 0;           // yaw, degrees
    float yAngle = 0;           // pitch, degrees
    float xAngTemp = 0;         // the angles when the drag began
    float yAngTemp = 0;
    Ref<GameObject> playRot;  // the object named "Player"; not used further

    void describe(Fields& f) override;
    void start() override;
    void update() override;
};
