/*
 * Turns WAV and Ogg Vorbis files into 16-bit interleaved frames behind one interface. The static
 * open looks at the first four bytes, picks a decoder and lets it read the headers, which fills in
 * the rate, channels and length. After that, read moves forward through the sound and rewind goes
 * back to its start. Each decoder holds its own file open and keeps its own place, so two decoders
 * of one file don't disturb each other.
 */
#include "platform/audio/AudioDecoder.h"

// The decoder itself comes from the libstb library.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since a value of 128 or more shifted by 24 would
    // not fit a signed int. The bytes 44 AC 00 00 (hex) give 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Walks the chunks of a RIFF file until it finds the sound data, then converts samples on the fly
// as they are read. The format chunk has to come before the data chunk, because the frame size
// depends on it.
class WavDecoder : public AudioDecoder {
public:
    bool open(const std::filesystem::path& file, std::string& error) {
        in_.open(file, std::ios::binary);
        if (!in_) {
            error = "cannot be opened";
            return false;
        }
        unsigned char header[12];
        if (!in_.read(reinterpret_cast<char*>(header), 12) || std::memcmp(header, "RIFF", 4) != 0 ||
            std::memcmp(header + 8, "WAVE", 4) != 0) {
            error = "is not a WAV or Ogg Vorbis file";
            return false;
        }
        bool haveFormat = false;
        unsigned char chunk[8];
        while (in_.read(reinterpret_cast<char*>(chunk), 8)) {
            const std::uint32_t size = le32(chunk + 4);
            if (std::memcmp(chunk, "fmt ", 4) == 0) {
                // At least 16 bytes, so the fixed offsets below stay inside the buffer; a chunk
                // stating less is refused on the next line.
                std::vector<unsigned char> fmt(std::max<std::uint32_t>(size, 16));
                if (size < 16 || !in_.read(reinterpret_cast<char*>(fmt.data()), size)) break;
                int tag = le16(fmt.data());
                channels_ = le16(fmt.data() + 2);
                sampleRate_ = static_cast<int>(le32(fmt.data() + 4));
                bits_ = le16(fmt.data() + 14);
                if (tag == 0xFFFE && size >= 26) tag = le16(fmt.data() + 24);  // extensible: sub-format
                isFloat_ = tag == 3;
                if ((tag != 1 && tag != 3) || (isFloat_ && bits_ != 32) ||
                    (!isFloat_ && bits_ != 8 && bits_ != 16 && bits_ != 24 && bits_ != 32)) {
                    error = "has an unsupported WAV sample format";
                    return false;
                }
                haveFormat = true;
                // Chunks start at even offsets, so an odd size is followed by one padding byte.
                if (size & 1) in_.ignore(1);
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                if (!haveFormat || channels_ < 1 || channels_ > 2 || sampleRate_ <= 0) break;
                dataStart_ = in_.tellg();
                // Writers that stream (a recorder stopped early) may leave the size too large.
                in_.seekg(0, std::ios::end);
                const auto available = static_cast<std::uint64_t>(in_.tellg() - dataStart_);
                frameBytes_ = channels_ * (bits_ / 8);
                // Whole frames only: 10 bytes of 16-bit stereo (4 bytes a frame) count as 2
                // frames.
                frames_ = static_cast<std::int64_t>(std::min<std::uint64_t>(size, available) / frameBytes_);
                in_.seekg(dataStart_);
                return true;
            } else {
                in_.seekg(size + (size & 1), std::ios::cur);
            }
        }
        error = haveFormat ? "has no sound data" : "is a damaged WAV file";
        return false;
    }

    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        // Stops at the end of the sound data, so chunks that follow it are not played as samples.
        const std::int64_t n = std::min(maxFrames, frames_ - position_);
        if (n <= 0) return 0;
        buffer_.resize(static_cast<std::size_t>(n * frameBytes_));
        in_.read(reinterpret_cast<char*>(buffer_.data()), static_cast<std::streamsize>(buffer_.size()));
        const std::int64_t got = in_.gcount() / frameBytes_;
        const unsigned char* p = buffer_.data();
        const int bytes = bits_ / 8;
        for (std::int64_t i = 0; i < got * channels_; ++i, p += bytes) out[i] = convert(p);
        position_ += got;
        return got;
    }

    void rewind() override {
        // A read that came up short leaves the stream in a failed state, in which seeking would do
        // nothing.
        in_.clear();
        in_.seekg(dataStart_);
        position_ = 0;
    }

private:
    // Brings one stored sample to 16 bits. 8-bit samples are unsigned around 128, so 128 gives 0
    // and 255 gives 32512. Wider integers keep their top two bytes, which come last in
    // little-endian order. Floats are clamped to -1..1 before scaling, so 0.5 gives 16384 and
    // louder peaks don't wrap around; NaN and infinity become silence.
    std::int16_t convert(const unsigned char* p) const {
        switch (bits_) {
            case 8:
                return static_cast<std::int16_t>((p[0] - 128) << 8);
            case 16:
                return static_cast<std::int16_t>(le16(p));
            case 24:
                return static_cast<std::int16_t>(le16(p + 1));
            default:
                if (isFloat_) {
                    float f;
                    std::memcpy(&f, p, 4);
                    if (!std::isfinite(f)) f = 0;
                    return static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
                }
                return static_cast<std::int16_t>(le16(p + 2));
        }
    }

    std::ifstream in_;
    std::streampos dataStart_ = 0;
    int bits_ = 16;
    int frameBytes_ = 2;
    bool isFloat_ = false;
    // Frames handed out since the start or the last rewind.
    std::int64_t position_ = 0;
    std::vector<unsigned char> buffer_;
};

// Wraps a stb_vorbis handle, which it owns and closes even when open refuses the layout.
class OggDecoder : public AudioDecoder {
public:
    ~OggDecoder() override {
        if (vorbis_) stb_vorbis_close(vorbis_);
    }

    bool open(const std::filesystem::path& file, std::string& error) {
        int code = 0;
        vorbis_ = stb_vorbis_open_filename(file.string().c_str(), &code, nullptr);
        if (!vorbis_) {
            error = "is a damaged Ogg Vorbis file";
            return false;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(vorbis_);
        channels_ = info.channels;
        sampleRate_ = static_cast<int>(info.sample_rate);
        frames_ = stb_vorbis_stream_length_in_samples(vorbis_);
        if (channels_ < 1 || channels_ > 2 || sampleRate_ <= 0 || frames_ <= 0) {
            error = "has an unsupported Ogg Vorbis layout";
            return false;
        }
        return true;
    }

    std::int64_t read(std::int16_t* out, std::int64_t maxFrames) override {
        std::int64_t total = 0;
        while (total < maxFrames) {
            // Small steps keep the counts within int, whatever maxFrames is. The library takes the
            // buffer size in single samples but returns frames: 4096 stereo frames are asked for
            // as 8192.
            const int chunk = static_cast<int>(std::min<std::int64_t>(maxFrames - total, 4096));
            const int got = stb_vorbis_get_samples_short_interleaved(
                vorbis_, channels_, out + total * channels_, chunk * channels_);
            if (got <= 0) break;
            total += got;
        }
        return total;
    }

    void rewind() override { stb_vorbis_seek_start(vorbis_); }

private:
    stb_vorbis* vorbis_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::filesystem::path& file, std::string& error) {
    // Zeroed, so a file shorter than four bytes doesn't match and goes on to the WAV decoder,
    // which reports the error.
    std::array<char, 4> magic{};
    {
        std::ifstream probe(file, std::ios::binary);
        if (!probe) {
            error = "cannot be opened";
            return nullptr;
        }
        probe.read(magic.data(), 4);
    }
    if (std::memcmp(magic.data(), "OggS", 4) == 0) {
        auto ogg = std::make_unique<OggDecoder>();
        if (!ogg->open(file, error)) return nullptr;
        return ogg;
    }
    auto wav = std::make_unique<WavDecoder>();
    if (!wav->open(file, error)) return nullptr;
    return wav;
}
