#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>

class AudioClip;

// What a voice plays with. Distance attenuation is already in `gain` (the audio system computes it,
// so every backend attenuates alike); the backend pans 3D voices and applies the Doppler shift.
struct VoiceParams {
    float gain = 1;   // 0..1 after volume, mute and distance
    float pitch = 1;  // playback rate factor
    bool loop = false;
    bool spatial = false;
    Vec3 position{0.0f};  // world metres
    Vec3 velocity{0.0f};  // metres per second, relative to the listener, already scaled by the Doppler level
};

enum class VoiceState { Stopped, Playing, Paused };

// A sound output. A voice plays one clip at a time; sources own one voice plus a voice per one-shot.
class AudioBackend {
public:
    using Voice = std::uint32_t;

    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    virtual Voice createVoice() = 0;
    virtual void destroyVoice(Voice voice) = 0;
    // Stops the voice and gives it another clip (null for none).
    virtual void setClip(Voice voice, std::shared_ptr<const AudioClip> clip) = 0;
    virtual void setParams(Voice voice, const VoiceParams& params) = 0;
    // Starts from the beginning of the clip (a voice without a clip stays stopped).
    virtual void play(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual VoiceState state(Voice voice) const = 0;
    // Seconds into the clip (not scaled by pitch).
    virtual double time(Voice voice) const = 0;

    // The listener's pose; `gain` is the master volume.
    virtual void setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain) = 0;
    // Once a frame with the real time that passed: streams refill, finished voices stop.
    virtual void update(float realSeconds) = 0;
};
