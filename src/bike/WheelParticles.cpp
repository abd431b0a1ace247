/*
 * Gives a wheel its particle object and, step by step, chooses its clip, colour, emission and
 * volume. particleFor() supplies the object with its sound source, and groundStep() then drives
 * both from the ground tag and the wheel's state.
 */
#include "bike/WheelParticles.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

#include <cmath>

using namespace math;

namespace wheelfx {

void HitGround::describe(Fields& f) {
    f("tag", tag)("grounded", grounded)("brakeSound", brakeSound)("groundSound", groundSound)("brakeColor",
                                                                                              brakeColor);
}

GameObject* particleFor(Ref<GameObject>& slot, const Template& prefab, const Vec3& at, Transform& parent,
                        void (*setUp)(AudioSource&)) {
    // An object already in the slot is returned untouched, so `setUp` runs once per copy. A failed
    // copy leaves the slot empty and the next call tries again.
    if (GameObject* existing = slot.get()) return existing;
    GameObject* made = parent.gameObject().scene().instantiate(prefab, at, Quat(1, 0, 0, 0), &parent);
    if (!made) return nullptr;
    made->setName("WheelParticle");
    setUp(*made->addComponent<AudioSource>());
    slot = made->ref();
    return made;
}

void groundStep(ParticleSystem& p, AudioSource& s, const std::vector<HitGround>& grounds,
                const std::string& tag, const Wheel& w, float rollVolume, float skidVolume, float dt) {
    bool found = false;
    // The loop runs on after a match, so with duplicate tags the last entry decides `found` and
    // the colour. A tag without an entry leaves clip and colour as they were.
    for (const HitGround& h : grounds) {
        if (h.tag != tag) continue;
        found = h.grounded;
        if ((w.brake || std::abs(w.sidewaysSlip) > 0.5f) && w.speed > 1) {
            // Taking the clip it already has would restart it every step.
            if (!(s.clip() == h.brakeSound)) s.setClip(h.brakeSound);
        } else if (!(s.clip() == h.groundSound) && !s.isPlaying()) {
            s.setClip(h.groundSound);
        }
        p.startColor = h.brakeColor;
    }

    if (found && w.speed > 5 && !w.brake) {
        p.play();
        s.volume = rollVolume;
        if (!s.isPlaying()) s.play();
        return;
    }
    const bool skidding = w.brake || std::abs(w.sidewaysSlip) > 0.6f;
    if (!skidding || w.speed <= 1) {
        p.stop();
        // At a step of 0.02 s the factor is 0.2, so a volume of 0.5 drops to 0.4, then 0.32; the
        // source is not stopped.
        s.volume = lerp(s.volume, 0, dt * 10);
    } else if (w.accel < 0 || w.rear) {
        // A front wheel that skids without negative `accel` gets past neither branch and keeps its
        // particles and volume from the step before.
        if (!s.isPlaying()) s.play();
        p.play();
        s.volume = skidVolume;
    }
}

}  // namespace wheelfx
