#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/core/RuntimeSystem.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AudioClip;
class AudioListener;
class AudioSource;
class Runtime;

// The sound output of a run: the backend, the clips by name, the master volume (the listener's gain),
// and once a frame the listener pose and every source's position, attenuation and Doppler velocity.
//
// Clip names resolve to files "<name>.ogg" or "<name>.wav" in the clip folders, first match wins:
//   <assets>/sounds                          authored clips
//   <assets>/../generated/sounds             generated clips beside the content folder
//   <exe>/generated/sounds, <exe>/../generated/sounds
//                                            the build tree (game, tests and tools in build/...)
//   <exe>/../share/vantrel/generated/sounds  an install
// plus any folder added with addClipFolder(). <exe> is the folder of the running program.
class AudioSystem : public RuntimeSystem {
public:
    // Clips longer than this are streamed from their file while they play.
    static constexpr double kStreamAboveSeconds = 10.0;

    AudioSystem(Runtime& runtime, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    // The device backend, or the null one when `headless` or when no device opens (said in one line).
    static std::unique_ptr<AudioSystem> create(Runtime& runtime, bool headless);

    AudioBackend& backend() { return *backend_; }
    bool hasDevice() const;

    // Master volume 0..1: the listener's gain. Sources keep playing at any volume.
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float volume);

    // The clip of that name, loaded once; null (reported once, with `where` in front) when missing or
    // damaged. Later asks for a failed name stay null without another line.
    std::shared_ptr<const AudioClip> clip(const std::string& name, const std::string& where = {});
    void addClipFolder(const std::filesystem::path& folder);
    const std::vector<std::filesystem::path>& clipFolders() const { return folders_; }

    // Sources and listeners register themselves while they exist / are enabled.
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void setListener(AudioListener* listener);
    void removeListener(AudioListener& listener);
    const AudioListener* listener() const { return listener_; }
    Vec3 listenerPosition() const { return listenerPosition_; }

    // The voice parameters of a source now: distance attenuation, panning position and Doppler velocity.
    VoiceParams paramsFor(const AudioSource& source, float volumeScale = 1.0f) const;

    void endFrame() override;
    // Frames stop while the app is in the background; so does the sound, and streams cannot run dry.
    void pausedChanged(bool paused) override;

private:
    Runtime& runtime_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<std::filesystem::path> folders_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::vector<AudioSource*> sources_;
    AudioListener* listener_ = nullptr;
    Vec3 listenerPosition_{0.0f};
    Vec3 listenerVelocity_{0.0f};
    bool listenerPlaced_ = false;
    float masterVolume_ = 1;
};
