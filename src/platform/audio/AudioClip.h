#pragma once

#include "platform/core/Fields.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Decoded sound data, shared by every source that plays it. A streamed clip keeps only its file and
// its length; the backend decodes it piece by piece while it plays (music).
class AudioClip {
public:
    std::string name;
    std::filesystem::path file;
    int sampleRate = 44100;   // frames per second
    int channels = 1;         // 1 or 2, interleaved
    std::int64_t frames = 0;  // length in frames
    bool streamed = false;
    std::vector<std::int16_t> samples;  // empty when streamed

    double duration() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }

    // Loads a WAV or Ogg Vorbis file, streamed when longer than `streamAboveSeconds`; null with `error`
    // set when it is missing or cannot be decoded.
    static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file, const std::string& name,
                                                 double streamAboveSeconds, std::string& error);
    // A clip made from samples in memory (tests, tools).
    static std::shared_ptr<const AudioClip> fromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<std::int16_t> samples);
};

// A clip as scene data names it: the name always, the decoded clip once it was found.
struct AudioClipHandle {
    std::string name;
    std::shared_ptr<const AudioClip> clip;

    explicit operator bool() const { return clip != nullptr; }
    bool operator==(const AudioClipHandle& other) const { return name == other.name && clip == other.clip; }
};

// Scene data writes a clip as its name ("engine_idle"); a name that cannot be loaded is reported once
// and leaves the handle silent. An empty text or null means no clip.
template <>
struct FieldCodec<AudioClipHandle> {
    static void read(const Json& j, AudioClipHandle& v, FieldContext& c);
    static Json write(const AudioClipHandle& v, FieldContext& c);
};
