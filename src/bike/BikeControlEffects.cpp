// The presentation the riding model drives from inside its physics step: brake lights, the boost's
// sound and jets, wheel particles with surface sounds, and the three-layer engine sound.
#include "bike/BikeControl.h"

#include "platform/core/Math.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/Clock.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

#include <cmath>

using namespace math;

void BikeControl::updateBrakeLights() {
    const bool glow = accel < 0 || speed < 1;
    for (const Ref<Light>& l : bikeLights.brakeLights)
        if (Light* light = l.get()) light->intensity = lerp(light->intensity, glow ? 8.0f : 0.0f, 0.1f);
}

void BikeControl::boost(float dt) {
    const BikeSetting& bs = bikeSetting;
    AudioSource* nitro = bikeSounds.nitro.get();
    ParticleSystem* jets[] = {bikeParticles.shiftParticle1.get(), bikeParticles.shiftParticle2.get()};
    if (shift && currentGear >= 2 && speed > 50 && shifmotor) {
        shifting = true;
        if (powerShift == 0) shifmotor = false;
        powerShift = moveToward(powerShift, 0, dt * 10);
        curTorque = powerShift > 0 ? bs.shiftPower : bs.bikePower;
        if (nitro) {
            nitro->volume = lerp(nitro->volume, 1, dt * 10);
            if (!nitro->isPlaying()) nitro->play();
        }
        for (ParticleSystem* p : jets)
            if (p) p->emissionRate = lerp(p->emissionRate, powerShift > 0 ? 50.0f : 0.0f, dt * 10);
    } else {
        shifting = false;
        if (powerShift > 20) shifmotor = true;
        powerShift = moveToward(powerShift, 100, dt * 5);
        curTorque = bs.bikePower;
        if (nitro) {
            nitro->volume = moveToward(nitro->volume, 0, dt * 2);
            if (nitro->volume == 0 && nitro->isPlaying()) nitro->stop();
        }
        for (ParticleSystem* p : jets)
            if (p) p->emissionRate = lerp(p->emissionRate, 0, dt * 10);
    }
}

void BikeControl::wheelParticles(std::size_t i, WheelComponent& w, float sidewaysSlip, Collider* ground,
                                 float dt) {
    const Template* prefab = bikeParticles.brakeParticlePrefab.get();
    if (!prefab) return;
    if (!Particle[i]) {
        const Vec3 at = w.wheel ? w.wheel->position() : transform().position();
        GameObject* made = scene().instantiate(*prefab, at, Quat(1, 0, 0, 0), &transform());
        if (!made) return;
        made->setName("WheelParticle");
        auto* source = made->addComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        source->spatialBlend = 1;
        Particle[i] = made->ref();
    }
    GameObject& holder = *Particle[i];
    ParticleSystem* p = holder.getComponentInChildren<ParticleSystem>(true);
    AudioSource* s = holder.getComponent<AudioSource>();
    if (!p || !s) return;

    bool found = false;
    const std::string& tag = ground ? ground->gameObject().tag() : std::string();
    for (const HitGround& h : bikeSetting.hitGround) {
        if (h.tag != tag) continue;
        found = h.grounded;
        if ((brake || std::abs(sidewaysSlip) > 0.5f) && speed > 1) {
            // Taking the clip it already has would restart it every step.
            if (!(s->clip() == h.brakeSound)) s->setClip(h.brakeSound);
        } else if (!(s->clip() == h.groundSound) && !s->isPlaying()) {
            s->setClip(h.groundSound);
        }
        p->startColor = h.brakeColor;
    }

    if (found && speed > 5 && !brake) {
        p->play();
        s->volume = 0.5f;
        if (!s->isPlaying()) s->play();
        return;
    }
    const bool skidding = brake || std::abs(sidewaysSlip) > 0.6f;
    if (!skidding || speed <= 1) {
        p->stop();
        s->volume = lerp(s->volume, 0, dt * 10);
    } else if (accel < 0 || i == 1) {
        if (!s->isPlaying()) s->play();
        p->play();
        s->volume = std::clamp(speed / 60, 0.0f, 1.0f);
    }
}

void BikeControl::engineSound() {
    const BikeSetting& bs = bikeSetting;
    const float span = bs.shiftUpRPM - bs.idleRPM;
    Pitch = std::clamp((span != 0 ? (motorRPM - bs.idleRPM) / span : 0.0f) + 1.2f, 1.0f, 10.0f);
    shiftTime = moveToward(shiftTime, 0, 0.1f);
    AudioSource* idle = bikeSounds.IdleEngine.get();
    AudioSource* low = bikeSounds.LowEngine.get();
    AudioSource* high = bikeSounds.HighEngine.get();
    if (Pitch == 1 || currentGear == 0) {
        if (idle) idle->volume = lerp(idle->volume, 0.3f, 0.1f);
        if (low) low->volume = lerp(low->volume, 0.2f, 0.1f);
        if (high) high->volume = lerp(high->volume, 0, 0.1f);
        return;
    }
    if (idle) idle->volume = lerp(idle->volume, 1.8f - Pitch, 0.1f);
    const bool pulling = (Pitch > PitchDelay || accel > 0) && shiftTime == 0;
    if (low) low->volume = pulling ? lerp(low->volume, 0, 0.2f) : lerp(low->volume, 0.3f, 0.1f);
    if (high) high->volume = pulling ? lerp(high->volume, 0.3f, 0.2f) : lerp(high->volume, 0, 0.1f);
    if (high) high->pitch = Pitch;
    if (low) low->pitch = Pitch;
    PitchDelay = Pitch;
}
