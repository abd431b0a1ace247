/*
 * Plays a source's sounds through backend voices: one lasting voice for its own clip and a new one
 * for each one-shot. awake registers the source with the audio system and creates the lasting
 * voice; release or detachFromSystem ends that link. While system_ is null, the playing calls do
 * nothing and the queries report silence. Voice parameters come from the audio system's paramsFor,
 * set before a sound starts and again by pushParams.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>

AudioSource::~AudioSource() { release(); }

void AudioSource::describe(Fields& f) {
    f("clip", clip_)("playOnAwake", playOnAwake)("loop", loop)("mute", mute)(
        "volume", volume, Limit::range(0, 1))("pitch", pitch, Limit::positive())(
        "spatialBlend", spatialBlend, Limit::range(0, 1))("minDistance", minDistance, Limit::positive())(
        "maxDistance", maxDistance, Limit::positive())("rolloffMode", rolloffMode)(
        "rolloffCurve", rolloffCurve)("dopplerLevel", dopplerLevel, Limit::nonNegative());
}

void AudioSource::awake() {
    system_ = runtime().system<AudioSystem>();
    if (!system_) return;
    system_->addSource(*this);
    voice_ = system_->backend().createVoice();
    system_->backend().setClip(voice_, clip_.clip);
}

void AudioSource::onEnable() {
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { release(); }

// Reached from both onDestroy and the destructor. The first call clears system_, so the second
// returns at once and no voice is destroyed twice.
void AudioSource::release() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    for (const OneShot& o : oneShots_) backend.destroyVoice(o.voice);
    oneShots_.clear();
    if (voice_) backend.destroyVoice(voice_);
    voice_ = 0;
    system_->removeSource(*this);
    system_ = nullptr;
}

// Forgets the voices without destroying them and makes no backend call; with system_ null, a later
// release does nothing either.
void AudioSource::detachFromSystem() {
    system_ = nullptr;
    voice_ = 0;
    oneShots_.clear();
}

void AudioSource::setClip(const AudioClipHandle& clip) {
    clip_ = clip;
    // Before awake there is no voice yet; the stored clip is handed over when awake creates one.
    if (system_ && voice_) system_->backend().setClip(voice_, clip_.clip);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
    AudioClipHandle handle;
    handle.name = clip ? clip->name : std::string();
    handle.clip = std::move(clip);
    setClip(handle);
}

void AudioSource::play() {
    if (!system_ || !voice_ || !clip_) return;
    AudioBackend& backend = system_->backend();
    // Set before starting, so the first moment already has the current volume, pitch and position.
    backend.setParams(voice_, system_->paramsFor(*this));
    backend.play(voice_);
}

void AudioSource::playOneShot(const AudioClipHandle& clip, float volumeScale) {
    playOneShot(clip.clip, volumeScale);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!system_ || !clip || !isActiveAndEnabled()) return;
    AudioBackend& backend = system_->backend();
    const AudioBackend::Voice voice = backend.createVoice();
    backend.setClip(voice, std::move(clip));
    VoiceParams p = system_->paramsFor(*this, volumeScale);
    // A looping one-shot would never stop by itself, so reapOneShots would never free its voice.
    p.loop = false;
    backend.setParams(voice, p);
    backend.play(voice);
    oneShots_.push_back({voice, volumeScale});
}

void AudioSource::stop() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    if (voice_) backend.stop(voice_);
    // One-shot voices are destroyed, while the own voice is only stopped so that play can use it
    // again.
    for (const OneShot& o : oneShots_) backend.destroyVoice(o.voice);
    oneShots_.clear();
}

void AudioSource::pause() {
    if (!system_) return;
    if (voice_) system_->backend().pause(voice_);
    for (const OneShot& o : oneShots_) system_->backend().pause(o.voice);
}

void AudioSource::unPause() {
    if (!system_) return;
    if (voice_) system_->backend().resume(voice_);
    for (const OneShot& o : oneShots_) system_->backend().resume(o.voice);
}

bool AudioSource::isPlaying() const {
    return system_ && voice_ && system_->backend().state(voice_) == VoiceState::Playing;
}

bool AudioSource::isPaused() const {
    return system_ && voice_ && system_->backend().state(voice_) == VoiceState::Paused;
}

int AudioSource::oneShotsPlaying() const {
    if (!system_) return 0;
    return static_cast<int>(std::count_if(oneShots_.begin(), oneShots_.end(), [this](const OneShot& o) {
        // Paused one-shots count too, as only stopped ones are left out.
        return system_->backend().state(o.voice) != VoiceState::Stopped;
    }));
}

double AudioSource::time() const { return system_ && voice_ ? system_->backend().time(voice_) : 0.0; }

// The near limit is kept above zero and the far limit no lower than the near one, so the divisions
// hold for odd settings. With minDistance 1, Logarithmic gives 0.25 at 4 metres. Linear with
// maxDistance 5 gives 0.75 at 2 metres.
float AudioSource::attenuation(float distance) const {
    const float lo = std::max(minDistance, 0.0001f);
    const float hi = std::max(maxDistance, lo);
    switch (rolloffMode) {
        case AudioRolloff::Logarithmic:
            // Inverse distance, held at its value at the maximum distance beyond it.
            return distance <= lo ? 1.0f : lo / std::min(distance, hi);
        case AudioRolloff::Linear:
            if (hi <= lo) return distance <= lo ? 1.0f : 0.0f;
            return std::clamp(1.0f - (distance - lo) / (hi - lo), 0.0f, 1.0f);
        case AudioRolloff::Custom: {
            const float x = distance / hi;
            // Without points, the gain falls in a straight line from 1 at the source to 0 at the
            // far limit.
            if (rolloffCurve.empty()) return std::clamp(1.0f - x, 0.0f, 1.0f);
            if (x <= rolloffCurve.front().x) return std::clamp(rolloffCurve.front().y, 0.0f, 1.0f);
            for (std::size_t i = 1; i < rolloffCurve.size(); ++i) {
                const Vec2 a = rolloffCurve[i - 1], b = rolloffCurve[i];
                if (x <= b.x) {
                    // Between the points (0, 1) and (0.5, 0.2), x = 0.25 lies halfway, so the gain
                    // is 0.6.
                    const float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 1.0f;
                    return std::clamp(a.y + (b.y - a.y) * t, 0.0f, 1.0f);
                }
            }
            return std::clamp(rolloffCurve.back().y, 0.0f, 1.0f);
        }
    }
    return 1.0f;
}

void AudioSource::trackMotion(float dt) {
    const Vec3 position = transform().position();
    // Zero on the first call, when there is no earlier position to compare with, and when no time
    // passed. Moving 0.5 metres in 0.02 seconds gives 25 metres per second.
    velocity_ = placed_ && dt > 0 ? (position - lastPosition_) / dt : Vec3(0.0f);
    lastPosition_ = position;
    placed_ = true;
}

void AudioSource::pushParams() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    if (voice_) backend.setParams(voice_, system_->paramsFor(*this));
    for (const OneShot& o : oneShots_) {
        // Each one-shot keeps its own volume scale but follows the source's current settings.
        VoiceParams p = system_->paramsFor(*this, o.volumeScale);
        p.loop = false;
        backend.setParams(o.voice, p);
    }
}

void AudioSource::reapOneShots() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    // Destroys the voice in the same step that drops its entry, so neither outlives the other.
    std::erase_if(oneShots_, [&backend](const OneShot& o) {
        if (backend.state(o.voice) != VoiceState::Stopped) return false;
        backend.destroyVoice(o.voice);
        return true;
    });
}

void AudioSource::suspend() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    // Only voices that are playing get marked, so a sound the game had paused itself stays paused
    // after resumeSuspended.
    suspended_ = voice_ && backend.state(voice_) == VoiceState::Playing;
    if (suspended_) backend.pause(voice_);
    for (OneShot& o : oneShots_) {
        o.suspended = backend.state(o.voice) == VoiceState::Playing;
        if (o.suspended) backend.pause(o.voice);
    }
}

void AudioSource::resumeSuspended() {
    if (!system_) return;
    AudioBackend& backend = system_->backend();
    if (suspended_) backend.resume(voice_);
    // Marks are cleared once used, so a second call without a new suspend resumes nothing.
    suspended_ = false;
    for (OneShot& o : oneShots_) {
        if (o.suspended) backend.resume(o.voice);
        o.suspended = false;
    }
}
