// The two music loops: a calm one for the menu and a driving one for riding. Each is rendered into a
// buffer of exactly its bars' length; every note's tail wraps into the start, so the loop is seamless.
#include "Dsp.h"

#include <array>

using namespace dsp;

namespace {

// Equal temperament counted from note 69 at 440 Hz, with 12 steps to a doubling: note 57 gives 440
// * 2^-1 = 220 Hz.
double hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The buffer outlasts the chord by 0.8 s to leave room for the release: the envelope times add up
// to seconds + 0.6.
Buffer pad(const std::array<int, 3>& chord, double seconds, double brightness) {
    Buffer b(static_cast<std::size_t>(frames(seconds + 0.8)));
    Svf lp;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int m : chord) {
            const double f = hz(m);
            // Three saws per note, two slightly off pitch, so they beat slowly against each other:
            // at 220 Hz they run at 220, 220.88 and 219.34 Hz. The offsets 0.3 and 0.6 keep them
            // from starting in step.
            v += saw(f * t, f / kRate) + saw(f * 1.004 * t + 0.3, f / kRate) +
                 0.6 * saw(f * 0.997 * t + 0.6, f / kRate);
        }
        lp.set(brightness * (0.8 + 0.2 * sine(0.25 * t)), 0.9);
        b[i] = static_cast<float>(lp.process(v) * envelope(t, 0.35, seconds - 0.35, 0.6) * 0.12);
    }
    return b;
}

Buffer bass(int midi, double seconds) {
    Buffer b(static_cast<std::size_t>(frames(seconds + 0.1)));
    Svf lp;
    const double f = hz(midi);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        lp.set(180.0 + 900.0 * decay(t, 0.25), 1.4);
        // The sine is added after the filter, so the fundamental keeps its level while the cutoff
        // falls and dulls the saw.
        const double v = lp.process(saw(f * t, f / kRate)) + 0.7 * sine(f * t);
        b[i] = static_cast<float>(v * envelope(t, 0.005, seconds * 0.7, 0.08) * 0.5);
    }
    return b;
}

Buffer pluck(int midi, double ring) {
    Buffer b(static_cast<std::size_t>(frames(ring)));
    Svf lp;
    const double f = hz(midi);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        lp.set(500.0 + 4500.0 * decay(t, ring * 0.5), 1.8);
        // The square sounds an octave up, so its phase step has to double along with its
        // frequency.
        const double v = lp.process(saw(f * t, f / kRate) + 0.5 * square(f * 2.0 * t, 2.0 * f / kRate));
        b[i] = static_cast<float>(v * envelope(t, 0.002, 0.0, ring) * 0.22);
    }
    return b;
}

Buffer lead(int midi, double seconds) {
    Buffer b(static_cast<std::size_t>(frames(seconds + 0.25)));
    Svf lp;
    lp.set(2400, 1.2);
    const double f = hz(midi);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch varies, so phase is summed sample by sample; multiplying a changing frequency
        // by t would bend the note further the longer it lasts. The vibrato of 0.6% grows in over
        // the first 0.2 s.
        phase += f * (1.0 + 0.006 * sine(5.5 * t) * std::min(t / 0.2, 1.0)) / kRate;
        // The phase is left to grow past 1. Wrapping it would make phase * 1.003 jump at each wrap
        // and click in the saw.
        const double v = lp.process(square(phase, f / kRate) * 0.6 + saw(phase * 1.003, f / kRate) * 0.4);
        b[i] = static_cast<float>(v * envelope(t, 0.01, seconds, 0.2) * 0.16);
    }
    return b;
}

Buffer kick() {
    Buffer b(static_cast<std::size_t>(frames(0.35)));
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch drops from 155 Hz towards 45 Hz and is at about 85 Hz after 30 ms.
        phase += (45.0 + 110.0 * std::exp(-t / 0.03)) / kRate;
        b[i] = static_cast<float>(sine(phase) * decay(t, 0.3) * 0.9);
    }
    return b;
}

Buffer snare(std::uint32_t seed) {
    Buffer b(static_cast<std::size_t>(frames(0.22)));
    Rng rng(seed);
    Svf band;
    band.set(1900, 0.9);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        band.process(rng.bipolar());
        b[i] = static_cast<float>((band.band * 1.2 * decay(t, 0.16) + 0.5 * sine(190 * t) * decay(t, 0.07)) *
                                  0.5);
    }
    return b;
}

// The length sets both the buffer size and the decay time, which is how one function gives the
// closed and the open hat.
Buffer hat(std::uint32_t seed, double length) {
    Buffer b(static_cast<std::size_t>(frames(length)));
    Rng rng(seed);
    Svf hp;
    hp.set(7500, 0.8);
    for (std::size_t i = 0; i < b.size(); ++i) {
        hp.process(rng.bipolar());
        b[i] = static_cast<float>(hp.high * decay(static_cast<double>(i) / kRate, length) * 0.25);
    }
    return b;
}

// Both lists are indexed modulo their own size, so neither may be empty, and they stay paired only
// if their lengths match.
struct Song {
    double bpm;
    int bars;
    std::vector<std::array<int, 3>> chords;  // one per bar, repeating
    std::vector<int> roots;                  // bass note per bar
    bool driving;
    std::uint32_t seed;
};

Buffer render(const Song& s) {
    // At 96 bpm a beat is 0.625 s and a bar 2.5 s, so 16 bars last 40 s; at 128 bpm they last 30
    // s.
    const double beat = 60.0 / s.bpm;
    const double bar = 4.0 * beat;
    Buffer out(static_cast<std::size_t>(frames(bar * s.bars)), 0.0f);
    // Positions are worked out from the start of the song, not added up note by note, so rounding
    // to whole frames never accumulates.
    auto at = [&](int barIndex, double beats) {
        return static_cast<long long>(frames(barIndex * bar + beats * beat));
    };
    // Drums are rendered once and reused for each hit. The seed offsets give each its own noise,
    // apart from the melody's generator.
    const Buffer k = kick(), sn = snare(s.seed + 1), closed = hat(s.seed + 2, 0.04),
                 open = hat(s.seed + 3, 0.18);
    Rng rng(s.seed);
    for (int b = 0; b < s.bars; ++b) {
        const auto& chord = s.chords[static_cast<std::size_t>(b) % s.chords.size()];
        const int root = s.roots[static_cast<std::size_t>(b) % s.roots.size()];
        const bool second = b >= s.bars / 2;
        mixWrapped(out, pad(chord, bar, s.driving ? 1800.0 : 1200.0), at(b, 0));

        // Bass: eighths (menu) or pumping sixteenths with octave jumps (riding).
        const int steps = s.driving ? 16 : 8;
        for (int i = 0; i < steps; ++i) {
            const double pos = 4.0 * i / steps;
            // The menu rests on the fourth eighth of each half bar, at beats 1.5 and 3.5.
            if (!s.driving && i % 4 == 3) continue;
            const int note = root + (s.driving && i % 4 == 2 ? 12 : 0);
            mixWrapped(out, bass(note, beat * 4.0 / steps * 0.9), at(b, pos), s.driving ? 0.8f : 1.0f);
        }

        // Arpeggio over the chord, denser in the second half.
        const int arpSteps = second || s.driving ? 16 : 8;
        static const int order[] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int i = 0; i < arpSteps; ++i) {
            // The last two steps of each eight leap another octave in the second half: with chord
            // 57, 60, 64, step 7 picks 64 and plays 64 + 12 + 12 = 88.
            const int note =
                chord[static_cast<std::size_t>(order[i % 8])] + 12 + (second && i % 8 >= 6 ? 12 : 0);
            mixWrapped(out, pluck(note, s.driving ? 0.25 : 0.45), at(b, 4.0 * i / arpSteps),
                       i % 4 == 0 ? 1.0f : 0.7f);
        }

        // Drums.
        for (int q = 0; q < 4; ++q) {
            if (s.driving || q % 2 == 0) mixWrapped(out, k, at(b, q), s.driving ? 1.0f : 0.7f);
            if ((s.driving || second) && q % 2 == 1) mixWrapped(out, sn, at(b, q), s.driving ? 1.0f : 0.6f);
        }
        for (int h = 0; h < (s.driving ? 16 : 8); ++h) {
            const double pos = (s.driving ? 0.25 : 0.5) * h;
            // The exact comparison works because pos is a multiple of 0.25, which a double holds
            // without rounding.
            const bool offbeat = std::fmod(pos, 1.0) == 0.5;
            mixWrapped(out, offbeat && s.driving ? open : closed, at(b, pos), offbeat ? 1.0f : 0.6f);
        }

        // Riding: a lead line from the chord's tones in the second half.
        if (s.driving && second) {
            for (int i = 0; i < 4; ++i) {
                // The draws run in a fixed order: tone, length, then offset. An extra draw
                // anywhere changes the rest of the melody, though the same seed always repeats it.
                const int note = chord[rng.next() % 3] + 24;
                const double length = rng.uniform() < 0.3 ? 1.0 : 0.5;
                mixWrapped(out, lead(note, beat * length), at(b, i + (rng.uniform() < 0.5 ? 0.0 : 0.5)));
            }
        }
    }
    return out;
}

}  // namespace

std::vector<Sound> musicSounds() {
    const Song menu{96,    16, {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}, {45, 41, 48, 43},
                    false, 51};
    // Eight chords fill the 16 bars twice, so the second pass starts at bar 8, just where render
    // brings in the lead.
    const Song ride{128,
                    16,
                    {{52, 55, 59},
                     {52, 55, 59},
                     {52, 55, 60},
                     {52, 55, 60},
                     {50, 54, 57},
                     {50, 54, 57},
                     {50, 54, 59},
                     {50, 54, 59}},
                    {40, 40, 36, 36, 38, 38, 35, 35},
                    true,
                    52};
    std::vector<Sound> out;
    // The name becomes the file name, since main adds ".wav" to it.
    Sound m{"music_menu", render(menu)};
    finish(m.samples, 0.85f, 1.1f);
    out.push_back(std::move(m));
    Sound g{"music_gameplay", render(ride)};
    finish(g.samples, 0.85f, 1.2f);
    out.push_back(std::move(g));
    return out;
}
