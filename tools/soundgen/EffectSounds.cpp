// One-shot effects of the bike and the interface, and the skid loop.
#include "Dsp.h"

using namespace dsp;

namespace {

// Rising resonant noise with a climbing whine: the boost kicking in.
Buffer boost() {
    const int n = frames(1.6);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(21);
    Svf band, low;
    double whinePhase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Climbs from 0 to 1 over the first 0.9 s, then stays there.
        const double sweep = std::min(t / 0.9, 1.0);
        // Equal times give equal pitch ratios: 300 Hz at the start, about 1040 Hz halfway up the
        // sweep, 3600 Hz at the top.
        band.set(300.0 * std::pow(12.0, sweep), 3.0);
        band.process(rng.bipolar());
        low.set(6000, 0.7);
        const double air = low.process(band.band * 1.5 + rng.bipolar() * 0.08);
        const double f = 400.0 + 2000.0 * sweep * sweep;
        // The pitch moves from 400 to 2400 Hz, so the phase is summed frame by frame; sine(f * t)
        // would jump ahead of the intended pitch as f grows.
        whinePhase += f / kRate;
        const double whine =
            0.25 * sine(whinePhase + 0.3 * sine(whinePhase * 0.5)) + 0.1 * sine(2.0 * whinePhase);
        b[static_cast<std::size_t>(i)] = static_cast<float>((air + whine) * envelope(t, 0.12, 0.9, 0.2));
    }
    finish(b, 0.85f, 1.5f);
    fadeEnds(b);
    return b;
}

// A mechanical latch and a short electric blip.
Buffer gearClick() {
    const int n = frames(0.16);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(22);
    Svf hp;
    hp.set(2500, 0.8);
    double blip = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // process returns the low pass, so the high pass is read from the field afterwards.
        hp.process(rng.bipolar());
        double v = hp.high * decay(t, 0.012);
        v += 0.6 * sine(2230 * t) * decay(t, 0.05) + 0.4 * sine(3410 * t) * decay(t, 0.035);
        // Falls from 1200 to 600 Hz in 40 ms. It runs from the first frame, though the envelope
        // below opens only at 20 ms, so the blip is first heard near 900 Hz.
        blip += (1200.0 - 600.0 * std::min(t / 0.04, 1.0)) / kRate;
        v += 0.35 * square(blip, 1200.0 / kRate) * envelope(t - 0.02, 0.002, 0.02, 0.02);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    finish(b, 0.8f, 1.3f);
    // A fade-in of 22 frames instead of the default 88 keeps the attack of the latch, whose noise
    // is down 60 dB after 12 ms.
    fadeEnds(b, 0.0005, 0.01);
    return b;
}

// Tyre squeal over scrubbing rubber; a 2 s loop.
Buffer skid() {
    const int n = frames(2.0);
    LoopNoise noise(n, 23);
    LoopNoise rough(n, 24);
    Svf scrub, grain;
    // t runs on to 6 s over the three periods, so each frequency here must fit a whole number of
    // cycles into 2 s, as 13.5 Hz does with 27. A new one has to be a multiple of 0.5 Hz, or the
    // seam clicks.
    return renderLoop(n, [&](long long i) {
        const double t = static_cast<double>(i) / kRate;
        // A shift in time, not in phase: scaled by each partial's frequency below, it keeps the
        // three locked at 1:2:3. The 6 Hz term alone swings the 1150 Hz partial by about 260 Hz.
        const double wobble = 0.006 * sine(6.0 * t) + 0.003 * sine(13.5 * t);
        const double tone = sine(1150.0 * t + 1150.0 * wobble) + 0.45 * sine(2300.0 * t + 2300.0 * wobble) +
                            0.2 * sine(3450.0 * t + 3450.0 * wobble);
        grain.set(40, 0.7);
        // The 40 Hz low pass leaves little of the noise, hence the factor 8. The absolute value
        // keeps the level at 0.6 or above.
        const double chatter = 0.6 + 0.8 * std::abs(grain.process(rough.at(i)) * 8.0);
        scrub.set(2600, 1.8);
        scrub.process(noise.at(i));
        return 0.35 * tone * chatter + 0.9 * scrub.band;
    });
}

// A high, wavering squeal of brake pads.
Buffer brakeSqueal() {
    const int n = frames(1.2);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(25);
    Svf band, drift;
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        drift.set(8, 0.7);
        // Noise below about 8 Hz, scaled to a slow random drift of the pitch in Hz.
        const double jitter = drift.process(rng.bipolar()) * 40.0;
        // Apart from the waver and jitter, the pitch sinks from 3150 to 3006 Hz over the clip.
        const double f = 3150.0 - 120.0 * t + 25.0 * sine(7.0 * t) + jitter;
        phase += f / kRate;
        band.set(3100, 8.0);
        band.process(rng.bipolar());
        const double v = sine(phase) + 0.3 * sine(2.0 * phase) + 0.15 * sine(0.5 * phase) + 1.2 * band.band;
        b[static_cast<std::size_t>(i)] = static_cast<float>(v * envelope(t, 0.05, 0.6, 0.35));
    }
    finish(b, 0.7f, 1.4f);
    fadeEnds(b);
    return b;
}

// A soft glassy tick for the interface.
Buffer buttonClick() {
    const int n = frames(0.09);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(26);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Drops from 2000 Hz towards 900 Hz, passing about 1305 Hz after 8 ms.
        phase += (900.0 + 1100.0 * std::exp(-t / 0.008)) / kRate;
        const double v =
            (sine(phase) + 0.3 * sine(3.0 * phase)) * decay(t, 0.06) + 0.4 * rng.bipolar() * decay(t, 0.003);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    finish(b, 0.7f);
    fadeEnds(b, 0.0005, 0.01);
    return b;
}

// A heavy body hit with a short metallic rattle.
Buffer collision() {
    const int n = frames(0.8);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(27);
    Svf low;
    low.set(700, 0.9);
    double phase = 0;
    const double ring[] = {423, 731, 1174, 1689};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The thump falls from 110 Hz towards 40 Hz, with about 66 Hz reached after 50 ms.
        phase += (40.0 + 70.0 * std::exp(-t / 0.05)) / kRate;
        double v = 1.0 * sine(phase) * decay(t, 0.3);
        v += 1.6 * low.process(rng.bipolar()) * decay(t, 0.12);
        // decay is 0 for negative times, so each ring enters 10 ms after the one before; the
        // higher ones also last longer, up to 0.24 s.
        for (int k = 0; k < 4; ++k) v += 0.3 * sine(ring[k] * t) * decay(t - 0.01 * k, 0.12 + 0.04 * k);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    finish(b, 0.9f, 2.0f);
    fadeEnds(b, 0.0005, 0.05);
    return b;
}

// A rider thrown off: a heavy body thump, the bike's clatter a moment later and a fading scrape of
// leathers and metal along the road.
Buffer riderCrash() {
    const int n = frames(1.5);
    Buffer b(static_cast<std::size_t>(n));
    Rng rng(31);
    Svf thud, scrape, clatter;
    thud.set(260, 0.9);
    scrape.set(2400, 1.6);
    clatter.set(1500, 2.5);
    double phase = 0;
    const double ring[] = {512, 877, 1391, 2093};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // One draw a frame feeds all three filters. A separate draw inside the branch below would
        // change the noise the scrape gets from the hit onwards.
        const double noise = rng.bipolar();
        phase += (35.0 + 60.0 * std::exp(-t / 0.04)) / kRate;
        double v = 1.2 * sine(phase) * decay(t, 0.22) + 2.0 * thud.process(noise) * decay(t, 0.1);
        const double hit = t - 0.14;  // the bike lands after the rider
        if (hit >= 0) {
            v += 1.2 * clatter.process(noise) * decay(hit, 0.08);
            // The rings count from the landing and enter 15 ms apart, the last at 0.185 s.
            for (int k = 0; k < 4; ++k)
                v += 0.25 * sine(ring[k] * hit) * decay(hit - 0.015 * k, 0.1 + 0.05 * k);
        }
        // The slide's grit wavers as the body tumbles.
        const double grit = 0.6 + 0.4 * sine(7.3 * t + 0.5 * sine(2.1 * t));
        // The scrape starts at 0.1 s, is full from 0.18 to 0.68 s and is down 60 dB at 1.48 s,
        // just inside the 1.5 s clip.
        v += 0.7 * scrape.process(noise) * grit * envelope(t - 0.1, 0.08, 0.5, 0.8);
        b[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    finish(b, 0.9f, 2.0f);
    fadeEnds(b, 0.0005, 0.1);
    return b;
}

// Two reedy tones through a horn-like resonance.
Buffer horn() {
    // The values follow the field order of HornVoice: length, two tones, filters, gains, envelope,
    // drive. hornSound already finishes and fades the clip.
    return hornSound({1.0, 370.0, 466.0, 0.8, 0.0, 1700, 2.5, 3200, 0.8, 2.0, 0.3, 0.012, 0.85, 0.05, 2.5f},
                     saw);
}

// Bell voice: two-operator FM whose brightness decays with the note.
Buffer bell(double f, double seconds, double brightness) {
    Buffer b(static_cast<std::size_t>(frames(seconds)));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The modulation dies within the first 40% of the note, leaving nearly pure tones at f and
        // 2f.
        const double index = brightness * decay(t, seconds * 0.4);
        // The index is in radians while sine takes cycles, hence the division by kTwoPi.
        const double v = sine(f * t + index * sine(2.0 * f * t) / kTwoPi) + 0.25 * sine(2.0 * f * t);
        b[i] = static_cast<float>(v * envelope(t, 0.004, 0.0, seconds));
    }
    // Returned without finish, since the caller mixes several notes and scales the sum once.
    return b;
}

// A rising major arpeggio that lands on a bright chord.
Buffer levelSuccess() {
    Buffer b(static_cast<std::size_t>(frames(2.4)), 0.0f);
    const double notes[] = {523.25, 659.26, 783.99, 1046.50};
    for (int k = 0; k < 4; ++k) mixWrapped(b, bell(notes[k], 0.9, 3.0), frames(0.12 * k), 0.5f);
    // The chord starts at 0.5 s and ends at 2.3 s, inside the 2.4 s buffer; a longer note would
    // wrap into the start.
    for (double f : {523.25, 659.26, 783.99, 1046.50, 1318.51})
        mixWrapped(b, bell(f, 1.8, 2.0), frames(0.5), 0.3f);
    // Reading from a copy gives a single repeat 0.18 s later; reading from b itself would echo the
    // echoes.
    Buffer echo = b;
    for (std::size_t i = static_cast<std::size_t>(frames(0.18)); i < b.size(); ++i)
        b[i] += 0.3f * echo[i - static_cast<std::size_t>(frames(0.18))];
    finish(b, 0.85f);
    fadeEnds(b, 0.001, 0.2);
    return b;
}

// A sagging "wah-wah" down by semitones, the last note wobbling out.
Buffer levelFail() {
    Buffer b(static_cast<std::size_t>(frames(2.4)), 0.0f);
    const double notes[] = {392.00, 369.99, 349.23, 329.63};
    for (int k = 0; k < 4; ++k) {
        // The short notes end 20 ms before the next one starts, 0.38 s after their own start.
        const double length = k == 3 ? 1.3 : 0.36;
        Buffer note(static_cast<std::size_t>(frames(length)));
        Svf wah;
        double phase = 0;
        for (std::size_t i = 0; i < note.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            // Only the last note wavers, by up to 6 Hz, growing in over 0.3 s.
            const double vib = k == 3 ? 6.0 * sine(5.5 * t) * std::min(t / 0.3, 1.0) : 0.0;
            const double f = notes[k] * (1.0 - 0.02 * t) + vib;
            phase += f / kRate;
            // The closing filter makes the "wah": its cutoff slides from 3300 Hz down towards 700
            // Hz in each note.
            wah.set(700.0 + 2600.0 * decay(t, length * 0.8), 4.0);
            // A saw an octave below adds weight, and one tuned 0.7% sharp beats against the
            // square, about 2.7 times a second at 392 Hz.
            wah.process(square(phase, f / kRate) + 0.7 * saw(phase * 0.5, f / kRate) +
                        0.5 * saw(phase * 1.007, f / kRate));
            note[i] = static_cast<float>((wah.low + 0.4 * wah.band) *
                                         envelope(t, 0.02, length * 0.5, length * 0.5));
        }
        mixWrapped(b, note, frames(0.38 * k), 0.6f);
    }
    finish(b, 0.85f, 1.2f);
    fadeEnds(b, 0.001, 0.2);
    return b;
}

}  // namespace

std::vector<Sound> effectSounds() {
    std::vector<Sound> out;
    out.push_back({"boost", boost()});
    out.push_back({"gear_click", gearClick()});
    // The loop comes back unscaled, unlike the other clips. It gets finish but no fadeEnds,
    // because fades would put a dip at the seam.
    Buffer s = skid();
    finish(s, 0.8f, 1.2f);
    out.push_back({"tyre_skid", std::move(s)});
    out.push_back({"brake_squeal", brakeSqueal()});
    out.push_back({"button_click", buttonClick()});
    out.push_back({"collision", collision()});
    out.push_back({"rider_crash", riderCrash()});
    out.push_back({"horn", horn()});
    out.push_back({"level_success", levelSuccess()});
    out.push_back({"level_fail", levelFail()});
    return out;
}
