/*
 * Simulates voices without a device: a map holds each voice's clip, parameters, state and
 * position, and update() moves the position on. The control calls only change that record, and
 * calls with an unknown voice do nothing or return a neutral value.
 */
#include "platform/audio/NullAudioBackend.h"

#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

AudioBackend::Voice NullAudioBackend::createVoice() {
    // Ids count up from 1 and are not reused, so a stale id cannot reach a newer voice.
    voices_[next_] = {};
    return next_++;
}

void NullAudioBackend::destroyVoice(Voice voice) { voices_.erase(voice); }

void NullAudioBackend::setClip(Voice voice, std::shared_ptr<const AudioClip> clip) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.clip = std::move(clip);
    it->second.state = VoiceState::Stopped;
    it->second.time = 0;
}

void NullAudioBackend::setParams(Voice voice, const VoiceParams& params) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.params = params;
}

void NullAudioBackend::play(Voice voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.time = 0;
    // A voice without a clip cannot play, just as on a device.
    it->second.state = it->second.clip ? VoiceState::Playing : VoiceState::Stopped;
}

void NullAudioBackend::stop(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end()) {
        it->second.state = VoiceState::Stopped;
        it->second.time = 0;
    }
}

void NullAudioBackend::pause(Voice voice) {
    // Only a playing voice can pause; otherwise resume() could start a stopped one.
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.state == VoiceState::Playing)
        it->second.state = VoiceState::Paused;
}

void NullAudioBackend::resume(Voice voice) {
    if (auto it = voices_.find(voice); it != voices_.end() && it->second.state == VoiceState::Paused)
        it->second.state = VoiceState::Playing;
}

VoiceState NullAudioBackend::state(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? VoiceState::Stopped : it->second.state;
}

double NullAudioBackend::time(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0.0 : it->second.time;
}

void NullAudioBackend::setListener(const Vec3&, const Vec3&, const Vec3&, float gain) {
    listenerGain_ = gain;
}

// The pointer is valid until destroyVoice() erases the entry.
const VoiceParams* NullAudioBackend::params(Voice voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second.params;
}

void NullAudioBackend::update(float realSeconds) {
    for (auto& [id, v] : voices_) {
        if (v.state != VoiceState::Playing || !v.clip) continue;
        const double length = v.clip->duration();
        // At pitch 2 a frame of 0.5 seconds advances the clip by 1 second. A negative pitch holds
        // the position.
        v.time += static_cast<double>(realSeconds) * std::max(0.0f, v.params.pitch);
        if (v.time < length) continue;
        if (v.params.loop && length > 0) {
            // The overshoot is kept: 10.5 seconds into a 10 second loop becomes 0.5. The length
            // check above avoids a division by zero.
            v.time = std::fmod(v.time, length);
        } else {
            v.state = VoiceState::Stopped;
            v.time = 0;
        }
    }
}
