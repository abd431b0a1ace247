#pragma once

#include "platform/audio/AudioBackend.h"

#include <map>
#include <memory>
#include <string>

// Plays through OpenAL Soft on the default device. Short clips are uploaded once per clip; streamed
// clips are decoded into a small queue of buffers that update() refills.
class OpenAlBackend : public AudioBackend {
public:
    // Opens the default device; null with `error` set when there is none.
    static std::unique_ptr<OpenAlBackend> open(std::string& error);
    ~OpenAlBackend() override;

    const char* name() const override { return "openal"; }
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

    // The device's own name (for the start-up log line).
    std::string deviceName() const;
    // True on OpenAL Soft's null output (ALSOFT_DRIVERS=null, or nothing else found): nothing is heard.
    bool outputsNothing() const;

private:
    struct Impl;
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};
