#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class AudioSource;

// The rain look of the gameplay scene: falling rain around the camera, wet roads and the rain's
// sound, applied when the scene starts if rain was chosen.
class RainLook : public Behaviour {
public:
    // Rain was chosen (the light-mode panel's rain); kept across scene loads like the light mode.
    static inline bool chosen = false;

    Ref<GameObject> rain;        // the falling rain (under the camera), hidden until shown
    Ref<AudioSource> rainSound;  // the looping rain, on a source of its own
    float wetness = 0.8f;        // how wet the wettable surfaces get
    // The fog's start and end distances are multiplied by this (rain hides the distance).
    float fogDistance = 1;
    // The meshes that get wet, by name, for city files that carry no such mark themselves.
    std::vector<std::string> wetMeshes;

    void describe(Fields& f) override;
    void start() override;
};
