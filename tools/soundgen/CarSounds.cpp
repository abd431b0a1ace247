// The traffic cars' sounds: a combustion engine loop, meant to be pitched 0.6..1.6 with the
// revolutions, and a two-tone car horn lower and brassier than the bike's.
#include "Dsp.h"

using namespace dsp;

namespace {

constexpr double kLoopSeconds = 2.0;
constexpr double kFiring = 44.0;  // firings per second at pitch 1; four cylinders, 11 Hz cycle

// Each firing is a thump of the exhaust (a decaying low resonance) with a burst of noise; the four
// cylinders differ a little in strength, which gives the engine its uneven burble.
Buffer carEngine() {
    const int n = frames(kLoopSeconds);
    LoopNoise noise(n, 21);
    Svf exhaust, grit, muffler;
    const double strength[4] = {1.0, 0.82, 0.93, 0.76};
    return renderLoop(n, [&](long long i) {
        const double t = static_cast<double>(i % n) / kRate;
        const double phase = t * kFiring;
        const auto k = static_cast<long long>(phase);
        const double tau = (phase - static_cast<double>(k)) / kFiring;  // seconds since the firing
        const double amp = strength[k % 4];
        double v = amp * decay(tau, 0.018) * (sine(95.0 * tau) + 0.45 * sine(210.0 * tau + 0.1));
        grit.set(1400, 1.2);
        grit.process(noise.at(i));
        v += 0.9 * amp * decay(tau, 0.008) * grit.band;
        v += 0.08 * grit.band;  // intake hiss between the firings
        exhaust.set(380, 2.2);
        exhaust.process(v);
        muffler.set(2400, 0.7);
        return muffler.process(0.8 * exhaust.low + 0.5 * exhaust.band + 0.25 * v) *
               (1.0 + 0.06 * sine(0.5 * t));
    });
}

// Two brassy tones through a bright horn resonance.
Buffer carHorn() {
    return hornSound({0.8, 415.0, 498.0, 0.9, 0.3, 900, 2.0, 2600, 0.7, 1.6, 0.35, 0.01, 0.62, 0.04, 2.2f},
                     square);
}

}  // namespace

std::vector<Sound> carSounds() {
    Sound engine{"car_engine", carEngine()};
    finish(engine.samples, 0.8f, 1.4f);
    std::vector<Sound> out;
    out.push_back(std::move(engine));
    out.push_back({"car_horn", carHorn()});
    return out;
}
