#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// Reads 16-bit interleaved frames from a WAV (PCM 8/16/24/32-bit or float) or Ogg Vorbis file.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // Opens a file by its contents (not its extension); null with `error` set on failure.
    static std::unique_ptr<AudioDecoder> open(const std::filesystem::path& file, std::string& error);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    std::int64_t frames() const { return frames_; }

    // Reads up to `maxFrames` frames into `out`; returns the frames read (0 at the end).
    virtual std::int64_t read(std::int16_t* out, std::int64_t maxFrames) = 0;
    virtual void rewind() = 0;

protected:
    int sampleRate_ = 0;
    int channels_ = 0;
    std::int64_t frames_ = 0;
};
