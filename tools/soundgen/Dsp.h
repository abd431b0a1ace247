#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Small, deterministic synthesis kit for the sound generator: every sound is the same bytes on every
// run of the same build (own random generator, no clocks, no threads).
namespace dsp {

constexpr int kRate = 44100;  // frames per second of every generated clip
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<float>;

inline int frames(double seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

// xorshift32: fixed sequence for a given seed.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float uniform() { return static_cast<float>(next() >> 8) / 16777216.0f; }  // 0..1
    float bipolar() { return uniform() * 2.0f - 1.0f; }                        // -1..1
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint32_t state_;
};

// Band-limited saw and square (polyBLEP), phase in cycles 0..1.
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
inline double saw(double phase, double dt) {
    const double t = phase - std::floor(phase);
    return 2.0 * t - 1.0 - polyBlep(t, dt);
}
inline double square(double phase, double dt) {
    const double t = phase - std::floor(phase);
    double v = t < 0.5 ? 1.0 : -1.0;
    v += polyBlep(t, dt);
    v -= polyBlep(std::fmod(t + 0.5, 1.0), dt);
    return v;
}
inline double sine(double phase) { return std::sin(kTwoPi * phase); }

// State-variable filter (topology-preserving form): low, band and high pass at once.
struct Svf {
    double g = 0, k = 1, ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
    void set(double cutoffHz, double q) {
        cutoffHz = std::clamp(cutoffHz, 10.0, kRate * 0.45);
        g = std::tan(kPi * cutoffHz / kRate);
        k = 1.0 / std::max(q, 0.05);
    }
    double process(double x) {
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
        return low;
    }
};

struct OnePole {
    double a = 0, y = 0;
    void set(double cutoffHz) { a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate); }
    double process(double x) { return y += a * (x - y); }
};

// Exponential decay to -60 dB after `seconds`.
inline double decay(double t, double seconds) { return t < 0 ? 0.0 : std::exp(-6.9 * t / seconds); }
// Linear attack, hold, exponential release.
inline double envelope(double t, double attack, double hold, double release) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    if (t < attack + hold) return 1;
    return decay(t - attack - hold, release);
}

// Noise that repeats exactly every `length` frames, so filters fed with it settle into a cycle.
class LoopNoise {
public:
    LoopNoise(int length, std::uint32_t seed) : table_(static_cast<std::size_t>(length)) {
        Rng rng(seed);
        for (float& v : table_) v = rng.bipolar();
    }
    float at(long long i) const {
        const auto n = static_cast<long long>(table_.size());
        return table_[static_cast<std::size_t>(((i % n) + n) % n)];
    }

private:
    std::vector<float> table_;
};

// Renders a seamless loop: `sample(i)` must be periodic in `length` frames in its inputs; it runs
// over three periods and the last is kept, by when every filter inside is in its steady cycle.
inline Buffer renderLoop(int length, const std::function<double(long long)>& sample) {
    Buffer out(static_cast<std::size_t>(length));
    for (long long i = 0; i < 3LL * length; ++i) {
        const double v = sample(i);
        if (i >= 2LL * length) out[static_cast<std::size_t>(i - 2LL * length)] = static_cast<float>(v);
    }
    return out;
}

// Adds `source` into `target` at `offset`, wrapping past the end (tails of a loop fall into its start).
inline void mixWrapped(Buffer& target, const Buffer& source, long long offset, float gain = 1.0f) {
    const auto n = static_cast<long long>(target.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        target[static_cast<std::size_t>(((offset + static_cast<long long>(i)) % n + n) % n)] +=
            source[i] * gain;
}

// Soft saturation, then scaled so the peak sits at `peak` (0..1).
inline void finish(Buffer& b, float peak = 0.89f, float drive = 1.0f) {
    float top = 0;
    for (float& v : b) {
        v = static_cast<float>(std::tanh(v * drive));
        top = std::max(top, std::abs(v));
    }
    if (top > 0)
        for (float& v : b) v *= peak / top;
}

// Short fades at both ends of a one-shot, so it starts and stops without a click.
inline void fadeEnds(Buffer& b, double inSeconds = 0.002, double outSeconds = 0.01) {
    const int in = std::min<int>(frames(inSeconds), static_cast<int>(b.size()));
    const int out = std::min<int>(frames(outSeconds), static_cast<int>(b.size()));
    for (int i = 0; i < in; ++i) b[static_cast<std::size_t>(i)] *= static_cast<float>(i) / in;
    for (int i = 0; i < out; ++i)
        b[b.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / out;
}

// A horn: two tones (`tone(phase, dt)`, the second at `secondLevel` and phase offset `secondPhase`)
// through a body resonance and a bright top filter, under a hold envelope.
struct HornVoice {
    double seconds, low, high, secondLevel, secondPhase;
    double bodyHz, bodyQ, topHz, topQ, bodyGain, dryGain;
    double attack, hold, release;
    float drive;
};
template <class Tone>
Buffer hornSound(const HornVoice& h, Tone tone) {
    const int n = frames(h.seconds);
    Buffer b(static_cast<std::size_t>(n));
    Svf body, top;
    body.set(h.bodyHz, h.bodyQ);
    top.set(h.topHz, h.topQ);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double v =
            tone(h.low * t, h.low / kRate) + h.secondLevel * tone(h.high * t + h.secondPhase, h.high / kRate);
        body.process(v);
        const double shaped = top.process(body.band * h.bodyGain + h.dryGain * v);
        b[static_cast<std::size_t>(i)] =
            static_cast<float>(shaped * envelope(t, h.attack, h.hold, h.release));
    }
    finish(b, 0.85f, h.drive);
    fadeEnds(b);
    return b;
}

}  // namespace dsp

// One generated clip.
struct Sound {
    std::string name;  // file name without extension
    dsp::Buffer samples;
};

std::vector<Sound> engineSounds();
std::vector<Sound> effectSounds();
std::vector<Sound> worldSounds();
std::vector<Sound> musicSounds();
std::vector<Sound> carSounds();
