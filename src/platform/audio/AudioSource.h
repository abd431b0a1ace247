#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"

#include <vector>

class AudioSystem;

// How a 3D source grows quieter with distance from the listener.
enum class AudioRolloff { Logarithmic, Linear, Custom };

inline const std::vector<std::string>& enumNames(AudioRolloff) {
    static const std::vector<std::string> names{"Logarithmic", "Linear", "Custom"};
    return names;
}

// Plays clips from its object: one clip of its own (play, stop, pause, loop) and any number of
// one-shots over it. Parameters are read every frame, so writing `volume` or `pitch` is enough.
// A source without a clip (or whose clip could not be loaded) is silent and never fails.
class AudioSource : public Behaviour {
public:
    bool playOnAwake = true;  // plays its clip whenever it is enabled
    bool loop = false;
    bool mute = false;
    float volume = 1;         // 0..1
    float pitch = 1;          // playback rate factor (2 = an octave up, twice as fast)
    float spatialBlend = 0;   // 0 = 2D (no position), 1 = 3D; 0.5 and above counts as 3D
    float minDistance = 1;    // metres: full volume inside
    float maxDistance = 500;  // metres: where Linear and Custom reach their end
    AudioRolloff rolloffMode = AudioRolloff::Logarithmic;
    // Custom roll-off: points (distance / maxDistance, gain), in rising distance order; straight between.
    std::vector<Vec2> rolloffCurve;
    float dopplerLevel = 1;  // 0 = no Doppler shift, 1 = physical, more exaggerates it

    ~AudioSource() override;

    const AudioClipHandle& clip() const { return clip_; }
    // Stops the source's own clip and takes another.
    void setClip(const AudioClipHandle& clip);
    void setClip(std::shared_ptr<const AudioClip> clip);

    // Plays the own clip from its start (restarts it when it plays).
    void play();
    // Plays `clip` once over whatever plays, at `volumeScale` times the volume.
    void playOneShot(const AudioClipHandle& clip, float volumeScale = 1.0f);
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Stops the own clip and every one-shot.
    void stop();
    void pause();
    void unPause();
    // The own clip is playing (not paused).
    bool isPlaying() const;
    bool isPaused() const;
    // One-shots still sounding.
    int oneShotsPlaying() const;
    // Seconds into the own clip.
    double time() const;

    // Gain factor 0..1 at `distance` metres from the listener, by the roll-off settings.
    float attenuation(float distance) const;
    // World velocity, metres per second, from the last frame's motion.
    Vec3 velocity() const { return velocity_; }

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    void trackMotion(float dt);
    void pushParams();
    void reapOneShots();
    void detachFromSystem();
    void release();
    // The app went to the background: hold what plays, and later carry on with exactly that.
    void suspend();
    void resumeSuspended();

    struct OneShot {
        AudioBackend::Voice voice;
        float volumeScale;
        bool suspended = false;
    };

    AudioSystem* system_ = nullptr;
    AudioBackend::Voice voice_ = 0;
    AudioClipHandle clip_;
    std::vector<OneShot> oneShots_;
    Vec3 lastPosition_{0.0f};
    Vec3 velocity_{0.0f};
    bool placed_ = false;
    bool suspended_ = false;
};
