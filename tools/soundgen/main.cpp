// vantrel_soundgen OUTDIR: writes every sound of the game as a 16-bit mono WAV file into OUTDIR.
#include "Dsp.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Shifting sends the low byte first whatever the host's byte order, as WAV requires.
void put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

bool writeWav(const fs::path& file, const dsp::Buffer& samples) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8, plus the data.
    // 1000 samples give 2036.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, dsp::kRate);
    // Bytes per second, bytes per frame and bits per sample all follow from one 16-bit channel and
    // must change together.
    put32(out, dsp::kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (float v : samples) {
        // Clamping comes first, because a value beyond 16 bits would wrap to the opposite sign in
        // the cast. 1.0 becomes 32767 and -1.0 becomes -32767.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(q)));
    }
    return static_cast<bool>(out);
}

}  // namespace

// Exits with 2 on wrong arguments, 1 at the first file that can't be written, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrel_soundgen OUTDIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::vector<Sound> all;
    for (auto* make : {engineSounds, effectSounds, worldSounds, musicSounds, carSounds})
        for (Sound& s : make()) all.push_back(std::move(s));
    for (const Sound& s : all) {
        if (!writeWav(dir / (s.name + ".wav"), s.samples)) {
            std::fprintf(stderr, "vantrel_soundgen: cannot write %s\n",
                         (dir / (s.name + ".wav")).string().c_str());
            return 1;
        }
    }
    return 0;
}
