/*
 * Routes the sound of the sources to one backend and keeps the clips loaded so far by name.
 * Sources and the listener register as raw pointers, so they must unregister before they die. Once
 * a frame endFrame() measures the listener's motion, lets the sources push their parameters,
 * advances the backend and then clears finished one-shots. paramsFor() does the distance and
 * Doppler work, using the listener position and velocity that endFrame() stored.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/OpenAlBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>

namespace fs = std::filesystem;

AudioSystem::AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend)
    : runtime_(runtime), backend_(std::move(backend)) {
    for (const fs::path& folder : runtime.assets().contentFolders()) folders_.push_back(folder / "sounds");
    backend_->setListener(Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0), masterVolume_);
}

AudioSystem::~AudioSystem() {
    // detachFromSystem() must not call removeSource(): erasing from sources_ would invalidate this
    // loop.
    for (AudioSource* s : sources_) s->detachFromSystem();
}

std::unique_ptr<AudioSystem> AudioSystem::create(Runtime& runtime, bool headless) {
    if (!headless) {
        std::string error;
        if (auto device = OpenAlBackend::open(error)) {
            if (device->outputsNothing())
                Log::info("audio: no sound device, only OpenAL's null output; the game is silent");
            else
                Log::info("audio: playing through \"{}\"", device->deviceName());
            return std::make_unique<AudioSystem>(runtime, std::move(device));
        }
        Log::error("audio: {}; the game runs without sound", error);
    }
    return std::make_unique<AudioSystem>(runtime, std::make_unique<NullAudioBackend>());
}

// OpenAL's silent output still counts as a device here, since only the backend's name is compared.
bool AudioSystem::hasDevice() const { return std::string(backend_->name()) != "null"; }

void AudioSystem::setMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (listener_) {
        const Transform& t = listener_->transform();
        backend_->setListener(t.position(), t.forward(), t.up(), masterVolume_);
    } else {
        // Without a listener the last known position stays, with the default axes.
        backend_->setListener(listenerPosition_, Vec3(0, 0, 1), Vec3(0, 1, 0), masterVolume_);
    }
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& name, const std::string& where) {
    // A stored null is a hit too, which is why a failed name is not searched again.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    const std::string prefix = where.empty() ? "audio" : where;
    std::shared_ptr<const AudioClip> found;
    fs::path file;
    for (const fs::path& folder : folders_) {
        // The empty extension lets a name carry its own, as in "door.ogg". Folders are the outer
        // loop, so "door.wav" in the first folder beats "door.ogg" in the second.
        for (const char* ext : {"", ".ogg", ".wav"}) {
            const fs::path candidate = folder / (name + ext);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) {
                file = candidate;
                break;
            }
        }
        if (!file.empty()) break;
    }
    if (file.empty()) {
        Log::error("{}: clip \"{}\" not found in the clip folders", prefix, name);
    } else {
        std::string error;
        found = AudioClip::load(file, name, kStreamAboveSeconds, error);
        if (!found) Log::error("{}: clip \"{}\" ({}) {}", prefix, name, file.filename().string(), error);
    }
    clips_[name] = found;
    return found;
}

void AudioSystem::addClipFolder(const fs::path& folder) {
    folders_.push_back(folder);
    // A name that failed before may be found now.
    for (auto it = clips_.begin(); it != clips_.end();) it = it->second ? std::next(it) : clips_.erase(it);
}

void AudioSystem::addSource(AudioSource& source) { sources_.push_back(&source); }

void AudioSystem::removeSource(AudioSource& source) { std::erase(sources_, &source); }

void AudioSystem::setListener(AudioListener* listener) {
    listener_ = listener;
    // The jump from one listener to the next must not count as speed.
    listenerPlaced_ = false;
}

void AudioSystem::removeListener(AudioListener& listener) {
    // A listener that was already replaced must not clear its successor.
    if (listener_ == &listener) listener_ = nullptr;
}

VoiceParams AudioSystem::paramsFor(const AudioSource& s, float volumeScale) const {
    VoiceParams p;
    p.pitch = s.pitch;
    p.loop = s.loop;
    p.spatial = s.spatialBlend >= 0.5f;
    // Only the source's own volume is capped at 1: volume 0.5 with scale 3 gives 1.5.
    float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
    if (p.spatial) {
        p.position = s.transform().position();
        gain *= s.attenuation(glm::length(p.position - listenerPosition_));
        // Both backends ignore listener motion, so it is subtracted here.
        p.velocity = (s.velocity() - listenerVelocity_) * std::max(0.0f, s.dopplerLevel);
    }
    p.gain = gain;
    return p;
}

void AudioSystem::endFrame() {
    const float dt = runtime_.clock().unscaledDeltaTime();
    Vec3 forward(0, 0, 1), up(0, 1, 0);
    if (listener_) {
        const Transform& t = listener_->transform();
        const Vec3 position = t.position();
        // Moving 2 units in 0.5 seconds gives 4 units per second. The first frame and a zero dt
        // give no velocity.
        listenerVelocity_ = listenerPlaced_ && dt > 0 ? (position - listenerPosition_) / dt : Vec3(0.0f);
        listenerPosition_ = position;
        listenerPlaced_ = true;
        forward = t.forward();
        up = t.up();
    } else {
        listenerVelocity_ = Vec3(0.0f);
    }
    backend_->setListener(listenerPosition_, forward, up, masterVolume_);
    for (AudioSource* s : sources_) s->trackMotion(dt);
    for (AudioSource* s : sources_) s->pushParams();
    // Voices reach their end in here, so one-shots are reaped afterwards.
    backend_->update(dt);
    for (AudioSource* s : sources_) s->reapOneShots();
}

void AudioSystem::pausedChanged(bool paused) {
    for (AudioSource* s : sources_) paused ? s->suspend() : s->resumeSuspended();
}
