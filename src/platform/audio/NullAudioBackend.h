#pragma once

#include "platform/audio/AudioBackend.h"

#include <map>

// Plays nothing but keeps time: voices advance by the frame time times their pitch and stop at the end
// of a clip that does not loop, so tests read the same playing states a device would give.
class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    Voice createVoice() override;
    void destroyVoice(Voice voice) override;
    void setClip(Voice voice, std::shared_ptr<const AudioClip> clip) override;
    void setParams(Voice voice, const VoiceParams& params) override;
    void play(Voice voice) override;
    void stop(Voice voice) override;
    void pause(Voice voice) override;
    void resume(Voice voice) override;
    VoiceState state(Voice voice) const override;
    double time(Voice voice) const override;
    void setListener(const Vec3& position, const Vec3& forward, const Vec3& up, float gain) override;
    void update(float realSeconds) override;

    float listenerGain() const { return listenerGain_; }
    // What a voice was last given (tests check panning inputs and attenuation through it).
    const VoiceParams* params(Voice voice) const;

private:
    struct VoiceData {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        VoiceState state = VoiceState::Stopped;
        double time = 0;  // seconds into the clip
    };
    std::map<Voice, VoiceData> voices_;
    Voice next_ = 1;
    float listenerGain_ = 1;
};
