#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

// The rain look of the gameplay scene: falling rain around the camera, wet roads and the rain's
// sound, applied when the scene starts if rain was chosen.
class RainLook : public Behaviour {
public:
    // Rain was chosen (the light-mode panel's rain); kept across scene loads like the light mode.
    static inline bool chosen = false;
};
