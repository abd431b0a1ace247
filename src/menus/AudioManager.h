#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

// The scene's one sound player: background music and every one-shot effect on a single source, and
// the game-wide sound switch, which sets the master volume only (clips keep playing while it is 0).
class AudioManager : public Behaviour {
public:
    // The most recently started sound player (empty once its scene is gone).
    static inline Ref<AudioManager> instance;

    Ref<AudioSource> audioSource;  // the source on this object, taken at start-up
    AudioClipHandle GPbgSound;     // background music
    AudioClipHandle MMbgSound;     // second music clip (kept for the scene; not played here)
    AudioClipHandle buttonSound;
    AudioClipHandle levelCompleteSound;
    AudioClipHandle LevelFailSound;
    AudioClipHandle CollisionSound;
    AudioClipHandle CivilianDeadSound;  // kept for the scene; not played here
    AudioClipHandle BrakeSound;
    AudioClipHandle RainSound;

    void describe(Fields& f) override;
    void start() override;

    // Sets the music clip and plays it from its start.
    void PlayBgSound();
    // Plays `ac` once over the music.
    void PlayOneShotSound(const AudioClipHandle& ac);
    // The bindable form: a clip by name.
    void PlayOneShotSound(const std::string& clipName);
    void PlayButtonSound();
    void PlayRainSound();
    // Stops the source: the music and every one-shot with it, rain included.
    void StopRainSound();
    void PlayBrakeSound();
    void PlayLevelSuccessSound();
    void PlayLevelFailSound();
    void PlayCollisionSound();
    void StopBgMusic();
    void ResumeBgMusic();
    // Master volume 0 / 1.
    void StopAllSounds();
    void PlayAllSounds();

private:
    void playOnce(const AudioClipHandle& clip);
    void setMasterVolume(float volume);
};
