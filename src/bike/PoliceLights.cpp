/*
 * Steps a phase counter at a steady rate and switches the two lamp groups by phase: two red
 * flashes, two blue flashes, then a dark pause. The siren plays while activeLight is set and is
 * muted, not stopped, when it is cleared.
 */
#include "bike/PoliceLights.h"

#include "platform/core/Math.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/render/Light.h"

#include <random>

void PoliceLights::describe(Fields& f) {
    f("activeLight", activeLight)("time", time)("policeAudioSource", policeAudioSource)(
        "policeAudioClips", policeAudioClips)("RedLights", RedLights)("BlueLights", BlueLights);
}

void PoliceLights::pickClip() {
    AudioSource* s = policeAudioSource.get();
    if (!s || policeAudioClips.empty()) return;
    // One generator, seeded on first use, serves every instance.
    static std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, policeAudioClips.size() - 1);
    s->setClip(policeAudioClips[pick(random)]);
}

void PoliceLights::awake() {
    if (policeAudioClips.empty()) return;
    pickClip();
    if (AudioSource* s = policeAudioSource.get()) s->play();
}

void PoliceLights::setLights(const std::vector<Ref<Light>>& lights, bool on) {
    for (const Ref<Light>& l : lights)
        if (Light* light = l.get()) light->setEnabled(on);
}

void PoliceLights::update() {
    AudioSource* siren = policeAudioSource.get();
    if (!activeLight) {
        // The mute flag marks the first update after switching off, so a new clip is picked once
        // per switch-off and not every frame.
        if (siren && !siren->mute) {
            pickClip();
            siren->mute = true;
        }
        setLights(RedLights, false);
        setLights(BlueLights, false);
        return;
    }
    // Counts from 1 down to 0 at `time` per second, so 20 gives 0.05 s a phase. The timer starts
    // at 0, so the first active update enters phase 1.
    timer = math::moveToward(timer, 0, clock().deltaTime() * time);
    if (timer == 0) {
        timer = 1;
        lightNum = lightNum >= 12 ? 1 : lightNum + 1;
    }
    if (siren) {
        siren->mute = false;
        if (!siren->isPlaying()) siren->play();
    }
    switch (lightNum) {
        case 1:
        case 3:
            setLights(RedLights, true);
            setLights(BlueLights, false);
            break;
        case 5:
        case 7:
            setLights(BlueLights, true);
            setLights(RedLights, false);
            break;
        case 2:
        case 4:
        case 6:
        case 8:
            setLights(RedLights, false);
            setLights(BlueLights, false);
            break;
        // Phases 9 to 12 change nothing, so the lamps stay dark after phase 8.
        default:
            break;
    }
}
