#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

class AudioSource;
class Fields;
class GameObject;
class ParticleSystem;
class Template;
class Transform;

// The dust, smoke and surface sounds of a wheel on the ground, shared by the bike and the traffic
// cars: each wheel gets a copy of a particle template with its own sound source, and the kind of
// ground under it picks the clips and the colour.
namespace wheelfx {

// What a kind of ground does to the wheel particles and surface sounds.
struct HitGround {
    std::string tag = "street";
    bool grounded = false;  // particles run on it whenever faster than 5
    AudioClipHandle brakeSound, groundSound;
    Color brakeColor = Color::white();
    void describe(Fields& f);
};

// The wheel's particle object in `slot`, copied from `prefab` on first use at `at` (no rotation),
// named "WheelParticle", a child of `parent`, with a sound source that `setUp` prepares. Null when the
// copy fails.
GameObject* particleFor(Ref<GameObject>& slot, const Template& prefab, const Vec3& at, Transform& parent,
                        void (*setUp)(AudioSource&));

// The state of the wheel this step.
struct Wheel {
    bool brake;
    float accel;
    float speed;         // m/s times 2.7
    float sidewaysSlip;  // of the ground hit
    bool rear;           // rear wheels skid loudly on their own brake
};
// One step of a grounded wheel: clips and colour from the ground under it (`tag`), then emission and
// volume. `rollVolume`: while running on a ground with particles; `skidVolume`: while skidding.
void groundStep(ParticleSystem& p, AudioSource& s, const std::vector<HitGround>& grounds,
                const std::string& tag, const Wheel& w, float rollVolume, float skidVolume, float dt);

}  // namespace wheelfx
