/*
 * Plays the music and the effects through one shared AudioSource and switches sound on and off
 * through the master volume. Start-up sets the volume, publishes this object as the instance that
 * other menu code calls, then takes the source and starts the music. One-shots all pass through
 * playOnce, which drops them while there is no source.
 */
#include "menus/AudioManager.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "state/Constant.h"

void AudioManager::describe(Fields& f) {
    f("audioSource", audioSource)("GPbgSound", GPbgSound)("MMbgSound", MMbgSound)("buttonSound", buttonSound)(
        "levelCompleteSound", levelCompleteSound)("LevelFailSound", LevelFailSound)(
        "CollisionSound", CollisionSound)("CivilianDeadSound", CivilianDeadSound)("BrakeSound", BrakeSound)(
        "RainSound", RainSound);
    // The cast selects the string overload of PlayOneShotSound; the bare member pointer would be
    // ambiguous between the two.
    f.handler("PlayBgSound", &AudioManager::PlayBgSound)
        .handler("PlayOneShotSound",
                 static_cast<void (AudioManager::*)(const std::string&)>(&AudioManager::PlayOneShotSound))
        .handler("PlayButtonSound", &AudioManager::PlayButtonSound)
        .handler("PlayRainSound", &AudioManager::PlayRainSound)
        .handler("StopRainSound", &AudioManager::StopRainSound)
        .handler("PlayBrakeSound", &AudioManager::PlayBrakeSound)
        .handler("PlayLevelSuccessSound", &AudioManager::PlayLevelSuccessSound)
        .handler("PlayLevelFailSound", &AudioManager::PlayLevelFailSound)
        .handler("PlayCollisionSound", &AudioManager::PlayCollisionSound)
        .handler("StopBgMusic", &AudioManager::StopBgMusic)
        .handler("ResumeBgMusic", &AudioManager::ResumeBgMusic)
        .handler("StopAllSounds", &AudioManager::StopAllSounds)
        .handler("PlayAllSounds", &AudioManager::PlayAllSounds);
}

void AudioManager::start() {
    // A true MuteManager means full volume and false means silence. Set before the music starts,
    // so a silenced game does not let the first notes through.
    setMasterVolume(Constant::MuteManager ? 1.0f : 0.0f);
    instance = Ref<AudioManager>::of(this);
    // Without a source on this object, audioSource keeps what it held and no music is started
    // here.
    if (auto* own = getComponent<AudioSource>()) {
        audioSource = Ref<AudioSource>::of(own);
        PlayBgSound();
    }
}

void AudioManager::setMasterVolume(float volume) {
    if (auto* audio = runtime().system<AudioSystem>()) audio->setMasterVolume(volume);
}

void AudioManager::playOnce(const AudioClipHandle& clip) {
    if (audioSource) audioSource->playOneShot(clip);
}

void AudioManager::PlayBgSound() {
    if (!audioSource) return;
    audioSource->setClip(GPbgSound);
    audioSource->play();
}

void AudioManager::PlayOneShotSound(const AudioClipHandle& ac) { playOnce(ac); }

void AudioManager::PlayOneShotSound(const std::string& clipName) {
    // Both checks come before the lookup, so an empty name never reaches the audio system. Without
    // that system the handle goes on with its name and a null clip.
    if (!audioSource || clipName.empty()) return;
    AudioClipHandle handle{clipName, nullptr};
    if (auto* audio = runtime().system<AudioSystem>()) handle.clip = audio->clip(clipName, "AudioManager");
    playOnce(handle);
}

void AudioManager::PlayButtonSound() { playOnce(buttonSound); }
void AudioManager::PlayRainSound() { playOnce(RainSound); }
void AudioManager::PlayBrakeSound() { playOnce(BrakeSound); }
void AudioManager::PlayLevelSuccessSound() { playOnce(levelCompleteSound); }
void AudioManager::PlayLevelFailSound() { playOnce(LevelFailSound); }
void AudioManager::PlayCollisionSound() { playOnce(CollisionSound); }

// Without a source these do nothing, like the play operations, rather than fail the caller.
void AudioManager::StopRainSound() {
    // The source is shared, so there is no way here to end the rain alone; the music needs
    // ResumeBgMusic afterwards.
    if (audioSource) audioSource->stop();
}

void AudioManager::StopBgMusic() {
    Log::info("kgoijkl");
    if (audioSource) audioSource->stop();
}

// Starts the music over; the position at which StopBgMusic cut it is not kept.
void AudioManager::ResumeBgMusic() { PlayBgSound(); }

// Neither switch writes Constant::MuteManager, so the next start() sets the volume from that flag
// again.
void AudioManager::StopAllSounds() { setMasterVolume(0.0f); }
void AudioManager::PlayAllSounds() { setMasterVolume(1.0f); }
