// Loops and steps of the world around the bike: road rumble, siren, rain, footsteps.
#include "Dsp.h"

using namespace dsp;

namespace {

// Low tyre roar on asphalt with a grainy surface; a 3 s loop.
Buffer roadRumble() {
    const int n = frames(3.0);
    LoopNoise noise(n, 31);
    LoopNoise grit(n, 32);
    Svf roar, body, gritBand;
    return renderLoop(n, [&](long long i) {
        const double t = static_cast<double>(i) / kRate;
        roar.set(140, 0.9);
        const double r = roar.process(noise.at(i));
        body.set(420, 2.0);
        body.process(noise.at(i + n / 3));
        const float g = grit.at(i);
        gritBand.set(1800, 1.2);
        gritBand.process(g > 0.985f ? g * 4.0 : 0.0);
        return 3.0 * r * (0.8 + 0.2 * sine(7.0 * t)) + 0.8 * body.band + 0.5 * gritBand.band +
               0.15 * sine(43.0 * t);
    });
}

// Police wail: a rounded square sweeping 650..1350 Hz twice per 4 s loop. The sweep's mean (1000 Hz)
// times the loop length is a whole number of cycles, so the phase meets itself at the seam.
Buffer siren() {
    const int n = frames(4.0);
    Svf tone;
    return renderLoop(n, [&](long long i) {
        const double t = static_cast<double>(i) / kRate;
        // Phase of f(t) = 1000 - 350 cos(2 pi 0.5 t), integrated.
        const double phase = 1000.0 * t - 350.0 * std::sin(kTwoPi * 0.5 * t) / (kTwoPi * 0.5);
        const double f = 1000.0 - 350.0 * std::cos(kTwoPi * 0.5 * t);
        const double v = square(phase, f / kRate) * 0.6 + sine(phase) * 0.6 + 0.2 * sine(2.0 * phase);
        tone.set(2500, 0.9);
        return tone.process(v);
    });
}

// Rain: a hiss bed and many small drops, wrapped so the 6 s loop has no seam.
Buffer rain() {
    const int n = frames(6.0);
    LoopNoise noise(n, 33);
    Svf bed, shelf;
    Buffer b = renderLoop(n, [&](long long i) {
        bed.set(5200, 0.7);
        shelf.set(500, 0.7);
        shelf.process(bed.process(noise.at(i)));
        return 0.5 * shelf.high;
    });
    Rng rng(34);
    for (int d = 0; d < 520; ++d) {
        const long long at = static_cast<long long>(rng.uniform() * n);
        const double f = rng.range(1800, 5200);
        const double length = rng.range(0.006, 0.02);
        const float gain = rng.range(0.05f, 0.4f);
        Buffer drop(static_cast<std::size_t>(frames(length * 3)));
        for (std::size_t i = 0; i < drop.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            drop[i] = static_cast<float>(sine(f * t * (1.0 + 0.6 * t / length)) * decay(t, length));
        }
        mixWrapped(b, drop, at, gain);
    }
    return b;
}

// A shoe on pavement: heel thump, then the scuff of the sole. Each seed is a different step.
Buffer footstep(std::uint32_t seed) {
    Rng rng(seed);
    const int n = frames(0.32);
    Buffer b(static_cast<std::size_t>(n));
    Svf thump, scuff;
    thump.set(rng.range(180, 320), 1.2);
    scuff.set(rng.range(2200, 3800), 1.0);
    const double scuffAt = rng.range(0.02, 0.05);
    const double heel = rng.range(90, 130);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 1.6 * thump.process(rng.bipolar()) * decay(t, 0.06);
        v += 0.5 * sine(heel * t) * decay(t, 0.05);
        scuff.process(rng.bipolar());
        v += 0.35 * scuff.band * envelope(t - scuffAt, 0.01, 0.02, 0.08);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    finish(b, 0.8f, 1.5f);
    fadeEnds(b, 0.0005, 0.03);
    return b;
}

}  // namespace

std::vector<Sound> worldSounds() {
    std::vector<Sound> out;
    Buffer r = roadRumble();
    finish(r, 0.8f, 1.0f);
    out.push_back({"road_rumble", std::move(r)});
    Buffer s = siren();
    finish(s, 0.85f, 1.3f);
    out.push_back({"siren", std::move(s)});
    Buffer w = rain();
    finish(w, 0.7f, 1.0f);
    out.push_back({"rain", std::move(w)});
    for (std::uint32_t k = 1; k <= 4; ++k) out.push_back({"footstep_" + std::to_string(k), footstep(40 + k)});
    return out;
}
