/*
 * Runs the sound generator into a temporary folder and compares its output byte for byte with the
 * clips in the build tree. It then measures those built clips for length, level, tone and clean
 * ends, and plays one through a scene. One table of expected clips drives the measurements and
 * also fixes how many files the generator may write, so a new sound needs a row there.
 */
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

const fs::path kBuilt = VANTREL_SOUND_DIR;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The loop flag picks the end checks: a looping clip must join its own start, any other clip must
// begin and end near silence.
struct Expected {
    const char* name;
    bool loop;
    double minSeconds;
};

// Every clip the game's scenes can name.
const Expected kSounds[] = {
    {"engine_idle", true, 1},    {"engine_low", true, 1},      {"engine_high", true, 1},
    {"boost", false, 0.5},       {"gear_click", false, 0.05},  {"tyre_skid", true, 1},
    {"road_rumble", true, 1},    {"brake_squeal", false, 0.5}, {"button_click", false, 0.03},
    {"level_success", false, 1}, {"level_fail", false, 1},     {"collision", false, 0.2},
    {"horn", false, 0.3},        {"siren", true, 2},           {"footstep_1", false, 0.1},
    {"footstep_2", false, 0.1},  {"footstep_3", false, 0.1},   {"footstep_4", false, 0.1},
    {"rain", true, 3},           {"music_menu", true, 30},     {"music_gameplay", true, 30},
    {"car_engine", true, 1},     {"car_horn", false, 0.3},     {"rider_crash", false, 0.5},
};

}  // namespace

TEST(SoundGen, SameToolSameBytesAndTheSetStaysSmall) {
    TempDir dir;
    const std::string command = "'" VANTREL_SOUNDGEN "' '" + dir.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::uintmax_t total = 0;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        total += entry.file_size();
        // Checked before the bytes are read, since a file that cannot be opened reads as an empty
        // string.
        ASSERT_TRUE(fs::exists(kBuilt / entry.path().filename()));
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary files.
        EXPECT_TRUE(bytesOf(entry.path()) == bytesOf(kBuilt / entry.path().filename()));
    }
    // Compares only the number of files; the names are covered by the next test, which opens the
    // clip of each row.
    EXPECT_EQ(count, std::size(kSounds));
    EXPECT_LT(total, 20u * 1024 * 1024);
}

TEST(SoundGen, EverySoundIsDesignedAndLoopsAreSeamless) {
    for (const Expected& e : kSounds) {
        SCOPED_TRACE(e.name);
        int rate = 0;
        const auto s = audio_test::readMono(kBuilt / (std::string(e.name) + ".wav"), &rate);
        // The 4410-sample windows below last 0.1 s only at this rate.
        ASSERT_EQ(rate, 44100);
        EXPECT_GE(static_cast<double>(s.size()) / rate, e.minSeconds);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.5f);
        EXPECT_LT(peak, 0.99f) << "headroom, no clipping";
        // A bare sine puts nearly all its energy into one spectral line.
        EXPECT_LT(audio_test::strongestToneShare(s), 0.75);
        if (e.loop) {
            // Across the seam the wave moves no more than it does between neighbours inside the clip.
            float largestStep = 0;
            for (std::size_t i = 1; i < s.size(); ++i)
                largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
            EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
            // And the loop's two ends have the same loudness.
            auto rms = [&](std::size_t from) {
                // Needs 4410 samples from `from` on; the looping rows ask for at least 1 s, which
                // is 44100.
                double sum = 0;
                for (std::size_t i = from; i < from + 4410; ++i) sum += s[i] * s[i];
                return std::sqrt(sum / 4410);
            };
            // With a start loudness of 0.2 the end may differ by 0.35 * 0.2 + 0.01 = 0.08. The
            // fixed 0.01 leaves a very quiet start some room.
            EXPECT_NEAR(rms(0), rms(s.size() - 4410), 0.35 * rms(0) + 0.01);
        } else {
            EXPECT_LT(std::abs(s.front()), 0.01f) << "starts without a click";
            EXPECT_LT(std::abs(s.back()), 0.01f) << "ends without a click";
        }
    }
}

TEST(SoundGen, ScenesFindTheGeneratedClipsByName) {
    // No folder added: the build tree's clips are found from where the program runs.
    SceneTestContext ctx;
    // Set up before the scene loads, so that errors logged while loading count too.
    LogCapture log;
    ctx.loadJson(std::string(R"({"objects": [{"id": "s", "name": "S", "components": [
        {"type": "AudioSource", "clip": "music_gameplay", "loop": true}]}]})"));
    ctx.step(1);
    auto* source = ctx.object("S")->getComponent<AudioSource>();
    // Must stop the test on failure, because the next line reads through the clip.
    ASSERT_TRUE(source->clip());
    EXPECT_TRUE(source->clip().clip->streamed) << "music streams";
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(log.errors().empty());
}
