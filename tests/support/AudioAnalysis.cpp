/*
 * Makes test sounds and measures what is in recorded ones. tone and writeWav produce files,
 * readMono decodes a file to mono floats, and the measuring functions all work on the magnitudes
 * from spectrum, which windows the samples and runs fft. They share bin numbering: bin k stands
 * for k times the sample rate divided by the transform size.
 */
#include "support/AudioAnalysis.h"

#include "platform/audio/AudioDecoder.h"

#include <cmath>
#include <complex>
#include <fstream>
#include <stdexcept>

namespace audio_test {

namespace {
// Writes the low byte first whatever the host's byte order, as RIFF requires: 44100 in 4 bytes
// becomes 44 AC 00 00 in hex.
void put(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// In-place radix-2 transform. The length must be a power of two, and the result is not scaled by
// it.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order. j counts with its carry running from the top bit down:
    // for 8 values i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being
    // swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * M_PI / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
                // Both values are copied first, since the next two lines overwrite the places they
                // came from.
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
}  // namespace

// samples holds the channels interleaved, so its size counts single values and not frames.
void writeWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, int rate,
              int channels) {
    std::ofstream out(file, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: one second of mono at 44100 Hz has 88200 data
    // bytes and 88236 here.
    put(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, static_cast<std::uint32_t>(channels), 2);
    put(out, static_cast<std::uint32_t>(rate), 4);
    put(out, static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(out, static_cast<std::uint32_t>(channels * 2), 2);
    put(out, 16, 2);
    out.write("data", 4);
    put(out, bytes, 4);
    for (std::int16_t s : samples) put(out, static_cast<std::uint16_t>(s), 2);
}

// amplitude is a share of full scale and must stay within 1, or the value no longer fits 16 bits.
// A fractional sample count is cut off.
std::vector<std::int16_t> tone(double hz, double seconds, int rate, double amplitude) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(32767.0 * amplitude *
                                           std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    return out;
}

// size must be a power of two for fft. Shorter input is padded with zeros and longer input is cut;
// the upper half is dropped because it mirrors the lower for real samples.
std::vector<double> spectrum(const std::vector<float>& samples, std::size_t size) {
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < size && i < samples.size(); ++i) {
        // A Hann window fades both ends to zero, so a tone that does not fit the length exactly
        // leaks less into distant bins.
        const double w =
            0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size - 1));
        a[i] = samples[i] * w;
    }
    fft(a);
    std::vector<double> mag(size / 2);
    for (std::size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

double peakFrequency(const std::vector<float>& samples, int rate, double lo, double hi) {
    const std::size_t size = 16384;
    const auto mag = spectrum(samples, size);
    const double binHz = static_cast<double>(rate) / size;
    std::size_t best = 0;
    // Starting one bin above lo and stopping before the last bin guarantees the peak two
    // neighbours. It also frees 0 to mean that nothing was in range.
    for (std::size_t i = static_cast<std::size_t>(lo / binHz) + 1; i < mag.size() - 1 && i * binHz <= hi; ++i)
        if (best == 0 || mag[i] > mag[best]) best = i;
    if (best == 0) return 0;
    // Parabolic interpolation between the neighbours of the peak.
    const double a = mag[best - 1], b = mag[best], c = mag[best + 1];
    // Neighbours 2 and 3 around a peak of 4 give a shift of 1/6 of a bin towards the 3. Three
    // equal values would divide by zero, so they give no shift.
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
    return (static_cast<double>(best) + shift) * binHz;
}

// Tries ratios from 0.5 to 4 and keeps the one where the reference spectrum, stretched by r, looks
// most like the shifted one. maxHz must not exceed half the rate, as it sets how far a is read.
// Silence scores 0 everywhere and returns the first ratio, 0.5.
double pitchRatio(const std::vector<float>& reference, const std::vector<float>& shifted, int rate,
                  double maxHz) {
    const std::size_t size = 16384;
    const auto a = spectrum(reference, size), b = spectrum(shifted, size);
    const double binHz = static_cast<double>(rate) / size;
    const auto top = static_cast<std::size_t>(maxHz / binHz);
    double bestScore = -1, best = 0;
    for (double r = 0.5; r <= 4.0; r += 0.002) {
        double dot = 0, na = 0, nb = 0;
        for (std::size_t k = 2; k < top; ++k) {
            const double x = static_cast<double>(k) * r;
            const auto i = static_cast<std::size_t>(x);
            if (i + 1 >= b.size()) break;
            // The stretched position falls between bins: k = 100 at r = 1.502 reads b a fifth of
            // the way from 150 to 151.
            const double v = b[i] + (b[i + 1] - b[i]) * (x - static_cast<double>(i));
            dot += a[k] * v;
            na += a[k] * a[k];
            nb += v * v;
        }
        // Dividing by both norms makes the score independent of loudness and of how many bins were
        // compared.
        const double score = na > 0 && nb > 0 ? dot / std::sqrt(na * nb) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = r;
        }
    }
    return best;
}

// Share of the energy that lies around the strongest bin: near 1 for a pure tone, low for noise.
// Silence or empty input gives 1.
double strongestToneShare(const std::vector<float>& samples) {
    std::size_t size = 1;
    while (size * 2 <= samples.size() && size < 8192) size *= 2;
    // Windows spread over the whole sound, since a jingle or a thump changes as it goes.
    const std::size_t windows = std::max<std::size_t>(1, std::min<std::size_t>(8, samples.size() / size));
    double share = 0, energy = 0;
    for (std::size_t w = 0; w < windows; ++w) {
        // Spaces the windows so that the last ends with the sound: 44100 samples make 5 windows of
        // 8192, starting 8977 apart. A single window avoids the division by zero.
        const std::size_t from = windows > 1 ? (samples.size() - size) * w / (windows - 1) : 0;
        const auto mag =
            spectrum(std::vector<float>(samples.begin() + static_cast<long>(from), samples.end()), size);
        double total = 0;
        std::size_t best = 1;
        for (std::size_t i = 1; i < mag.size(); ++i) {
            total += mag[i] * mag[i];
            if (mag[i] > mag[best]) best = i;
        }
        double near = 0;
        // The window spreads a tone over neighbouring bins, so three on each side count with it.
        // The lower end is held at 1, which leaves out the constant part and keeps the unsigned
        // index from wrapping.
        for (std::size_t i = best > 3 ? best - 3 : 1; i <= best + 3 && i < mag.size(); ++i)
            near += mag[i] * mag[i];
        share += near;  // louder windows count for more: a fading tail says little
        energy += total;
    }
    return energy > 0 ? share / energy : 1.0;
}

std::vector<float> readMono(const std::filesystem::path& file, int* rate) {
    std::string error;
    auto decoder = AudioDecoder::open(file, error);
    if (!decoder) throw std::runtime_error(file.string() + " " + error);
    const int ch = decoder->channels();
    std::vector<std::int16_t> raw(static_cast<std::size_t>(decoder->frames() * ch));
    const auto got = decoder->read(raw.data(), decoder->frames());
    // Sized by what was really read, which may be less than the decoder announced.
    std::vector<float> out(static_cast<std::size_t>(got));
    for (std::int64_t i = 0; i < got; ++i) {
        float sum = 0;
        // Scales to -1 up to just under 1, then averages the channels: 16384 on the left and 0 on
        // the right give 0.25.
        for (int c = 0; c < ch; ++c) sum += raw[static_cast<std::size_t>(i * ch + c)] / 32768.0f;
        out[static_cast<std::size_t>(i)] = sum / static_cast<float>(ch);
    }
    if (rate) *rate = decoder->sampleRate();
    return out;
}

}  // namespace audio_test
