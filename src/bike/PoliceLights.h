#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class AudioSource;
class Light;

// Red and blue flashing lights with a siren on a bike: twelve phases a cycle.
class PoliceLights : public Behaviour {
public:
    bool activeLight = true;
    float time = 20;  // phases per second
    Ref<AudioSource> policeAudioSource;
    std::vector<AudioClipHandle> policeAudioClips;
    std::vector<Ref<Light>> RedLights, BlueLights;
    float timer = 0;
    int lightNum = 0;  // phase 1..12

    void describe(Fields& f) override;
    void awake() override;
    void update() override;

private:
    void setLights(const std::vector<Ref<Light>>& lights, bool on);
    void pickClip();
};
