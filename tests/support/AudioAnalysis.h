#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Helpers for tests that look at sound: test clips written to disk and a small spectrum.
namespace audio_test {

// Writes a 16-bit PCM WAV file (mono or interleaved stereo).
void writeWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate = 44100,
              int channels = 1);
// `seconds` of a sine at `hz`, 16-bit.
std::vector<std::int16_t> tone(double hz, double seconds, int rate = 44100, double amplitude = 0.5);

// Magnitudes of a real FFT over the first power-of-two frames of `samples` (Hann window).
std::vector<double> spectrum(const std::vector<float>& samples, std::size_t size);
// The frequency of the strongest bin between `lo` and `hi` Hz, refined between neighbouring bins.
double peakFrequency(const std::vector<float>& samples, int rate, double lo, double hi);
// The factor by which `shifted` is `reference` played faster: the stretch of the reference's spectrum
// (up to `maxHz`) that best matches the shifted one, searched over 0.5..4.
double pitchRatio(const std::vector<float>& reference, const std::vector<float>& shifted, int rate,
                  double maxHz);
// Share of the energy within +-3 bins of each window's strongest bin, over windows across the sound
// (close to 1 for a bare sine).
double strongestToneShare(const std::vector<float>& samples);

// Reads a clip file through the game's decoder, as mono floats -1..1 (stereo averaged).
std::vector<float> readMono(const std::filesystem::path& file, int* rate = nullptr);

}  // namespace audio_test
