#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Animation;

// Zooms the showcase camera in and out with its two clips when the bike page opens and closes.
class CameraController : public Behaviour {
public:
    Ref<Animation> anim;  // the animation of this object, taken at start-up

    void describe(Fields& f) override;
    void start() override;
    void cameraAnimation();         // plays "FiledOfView"
    void cameraReverseAnimation();  // plays "FiledOfView 1"
};
