// The bike's three engine layers. They are pitched from 1 to 3 as the revolutions rise, so each is a
// seamless 2 s loop whose every partial and modulation repeats a whole number of times per loop
// (multiples of 0.5 Hz), and whose content stays below a third of the Nyquist frequency.
#include "Dsp.h"

using namespace dsp;

namespace {

constexpr double kLoopSeconds = 2.0;

struct Layer {
    double fundamental;  // Hz
    double detune;       // Hz above the fundamental for the second saw
    double squareMix;    // 0 = saws only
    double whine[3];     // partial numbers of the motor whine
    double whineLevel;
    double vibratoHz;
    double cutoff;       // Hz, low pass over the body
    double cutoffSwing;  // Hz
    double noiseBand;    // Hz, band of the air noise
    double noiseLevel;
    double pulseHz;  // tremolo rate of the drive electronics
    std::uint32_t seed;
};

Buffer layer(const Layer& p) {
    const int n = frames(kLoopSeconds);
    LoopNoise noise(n, p.seed);
    Svf body, air;
    return renderLoop(n, [&](long long i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = p.fundamental;
        const double dt = f / kRate;
        double v = 0.42 * saw(f * t, dt) + 0.32 * saw((f + p.detune) * t, dt);
        v = v * (1.0 - p.squareMix) + p.squareMix * 0.5 * square(f * t + 0.25, dt);
        v += 0.55 * sine(0.5 * f * t);  // sub octave: the weight of the machine
        body.set(p.cutoff + p.cutoffSwing * sine(1.0 * t), 1.6);
        v = body.process(v);

        const double vib = 0.004 * sine(p.vibratoHz * t);
        double whine = 0;
        for (int k = 0; k < 3; ++k) whine += sine(p.whine[k] * f * t + vib * p.whine[k]) / (1.0 + 1.5 * k);
        v += p.whineLevel * whine;

        air.set(p.noiseBand, 2.5);
        air.process(noise.at(i));
        v += p.noiseLevel * air.band * (0.7 + 0.3 * sine(7.0 * t));
        return v * (1.0 + 0.12 * sine(p.pulseHz * t));
    });
}

}  // namespace

std::vector<Sound> engineSounds() {
    const Layer idle{55.0, 0.5, 0.0, {8, 12, 24}, 0.22, 3.0, 700, 250, 2500, 0.25, 4.0, 11};
    const Layer low{70.0, 0.5, 0.45, {8, 12, 16}, 0.28, 5.0, 1500, 400, 1200, 0.35, 6.0, 12};
    const Layer high{95.0, 0.5, 0.2, {10, 15, 20}, 0.34, 6.0, 2600, 600, 3800, 0.3, 8.0, 13};
    std::vector<Sound> out;
    for (auto [name, p] : {std::pair{"engine_idle", idle}, {"engine_low", low}, {"engine_high", high}}) {
        Sound s{name, layer(p)};
        finish(s.samples, 0.8f, 1.2f);
        out.push_back(std::move(s));
    }
    return out;
}
