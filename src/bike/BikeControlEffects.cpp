// The presentation the riding model drives from inside its physics step: brake lights, the boost's
// sound and jets, wheel particles with surface sounds, and the three-layer engine sound.
#include "bike/BikeControl.h"

#include "bike/EngineModel.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

using namespace math;

// Each call closes a tenth of the gap to the target, so a dark lamp goes 0, 0.8, 1.52 toward 8. No
// time step enters, so the fade speed follows the call rate.
void BikeControl::updateBrakeLights() {
    const bool glow = accel < 0 || speed < 1;
    for (const Ref<Light>& l : bikeLights.brakeLights)
        if (Light* light = l.get()) light->intensity = lerp(light->intensity, glow ? 8.0f : 0.0f, 0.1f);
}

// The struct holds references to shifmotor, powerShift and curTorque, so boostStep changes this
// bike's fields directly. Call it on steps without a boost too, because the refused branch is what
// refills the reserve and fades the sound and jets.
void BikeControl::boost(float dt) {
    const BikeSetting& bs = bikeSetting;
    shifting = engine::boostStep({shifmotor,
                                  powerShift,
                                  curTorque,
                                  bs.bikePower,
                                  bs.shiftPower,
                                  bikeSounds.nitro.get(),
                                  {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()}},
                                 shift && currentGear >= 2 && speed > 50, dt);
}

namespace {

void setUpWheelSound(AudioSource& source) {
    source.playOnAwake = false;
    source.loop = true;
    source.spatialBlend = 1;
}

}  // namespace

void BikeControl::wheelParticles(std::size_t i, WheelComponent& w, float sidewaysSlip, Collider* ground,
                                 float dt) {
    const Template* prefab = bikeParticles.brakeParticlePrefab.get();
    if (!prefab) return;
    const Vec3 at = w.wheel ? w.wheel->position() : transform().position();
    GameObject* holder = wheelfx::particleFor(Particle[i], *prefab, at, transform(), setUpWheelSound);
    if (!holder) return;
    ParticleSystem* p = holder->getComponentInChildren<ParticleSystem>(true);
    AudioSource* s = holder->getComponent<AudioSource>();
    if (!p || !s) return;
    // With no ground the tag is empty. The const reference keeps the temporary string alive until
    // the function ends.
    const std::string& tag = ground ? ground->gameObject().tag() : std::string();
    wheelfx::groundStep(*p, *s, bikeSetting.hitGround, tag, {brake, accel, speed, sidewaysSlip, i == 1}, 0.5f,
                        std::clamp(speed / 60, 0.0f, 1.0f), dt);
}

void BikeControl::engineSound() {
    const BikeSetting& bs = bikeSetting;
    const float span = bs.shiftUpRPM - bs.idleRPM;
    // Maps idle to 1.2 and the shift-up point to 2.2. With idle 1000 and shift-up 6000, 3500 rpm
    // gives 0.5 + 1.2 = 1.7. Equal limits would divide by zero, so they give 1.2.
    Pitch = std::clamp((span != 0 ? (motorRPM - bs.idleRPM) / span : 0.0f) + 1.2f, 1.0f, 10.0f);
    shiftTime = moveToward(shiftTime, 0, 0.1f);
    AudioSource* idle = bikeSounds.IdleEngine.get();
    AudioSource* low = bikeSounds.LowEngine.get();
    AudioSource* high = bikeSounds.HighEngine.get();
    // The exact comparison works because clamp returns the bound itself. This branch leaves
    // PitchDelay and the sources' pitch as they were.
    if (Pitch == 1 || currentGear == 0) {
        if (idle) idle->volume = lerp(idle->volume, 0.3f, 0.1f);
        if (low) low->volume = lerp(low->volume, 0.2f, 0.1f);
        if (high) high->volume = lerp(high->volume, 0, 0.1f);
        return;
    }
    if (idle) idle->volume = lerp(idle->volume, 1.8f - Pitch, 0.1f);
    // PitchDelay is the Pitch of the last call that got this far, so rising revolutions count as
    // pulling even off the throttle. A running shiftTime holds the low layer in until it reaches
    // exactly 0.
    const bool pulling = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
    if (low) low->volume = pulling ? lerp(low->volume, 0, 0.2f) : lerp(low->volume, 0.3f, 0.1f);
    if (high) high->volume = pulling ? lerp(high->volume, 0.3f, 0.2f) : lerp(high->volume, 0, 0.1f);
    if (high) high->pitch = Pitch;
    if (low) low->pitch = Pitch;
    PitchDelay = Pitch;
}
