/*
 * Runs the OpenAL backend itself, once through a recording and once live. The first test has a
 * child process play sound files into a WAV file, cuts the recording into its sounding stretches
 * and compares their spectra. The second drives voices in this process through play, pause, resume
 * and stop, keeping the backend updated in real time. Both skip when the audio driver they need is
 * not available.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/OpenAlBackend.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

// Runs of sound between silences, as [first, last) frame ranges.
std::vector<std::pair<std::size_t, std::size_t>> soundingRuns(const std::vector<float>& s, int rate) {
    // Loudness is judged in windows of 10 ms, 441 frames at 44100 Hz, which also sets how exact
    // the run borders are. A last incomplete window is ignored.
    const std::size_t window = static_cast<std::size_t>(rate / 100);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool inRun = false;
    for (std::size_t at = 0; at + window <= s.size(); at += window) {
        double energy = 0;
        for (std::size_t i = at; i < at + window; ++i) energy += s[i] * s[i];
        // The mean square is compared, so 1e-4 stands for an RMS level of 0.01 of full scale.
        const bool loud = energy / static_cast<double>(window) > 1e-4;
        // A run starts empty and the next line extends it to the end of the window, so back() is
        // only used once a run exists. One quiet window ends the run, and later sound opens a new
        // one.
        if (loud && !inRun) runs.push_back({at, at});
        if (loud) runs.back().second = at + window;
        inRun = loud;
    }
    return runs;
}

void pump(AudioBackend& backend, double seconds) {
    for (double t = 0; t < seconds; t += 0.02) {
        // The device plays on its own clock, so simulated time is not enough: every update is
        // followed by a real sleep of the same 20 ms.
        backend.update(0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

// Through the real device path, recorded by OpenAL Soft's wave driver in a child process (the driver
// is chosen once per process): the engine layers at pitch 2 and 3 sound 2 and 3 times as high.
TEST(OpenAlPlayback, EngineLayersArePitchedOnTheDevice) {
    for (const char* layer : {"engine_idle", "engine_low", "engine_high"}) {
        SCOPED_TRACE(layer);
        TempDir dir;
        const auto out = dir.path() / "out.wav";
        dir.write("probe.conf",
                  "[general]\nfrequency = 44100\nchannels = mono\nsample-type = int16\n[wave]\nfile = " +
                      out.string() + "\n");
        // The variables are set in front of the command and so apply to the child process only;
        // this process keeps its own choice of driver.
        const std::string command =
            "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + (dir.path() / "probe.conf").string() +
            "' '" VANTREL_AUDIOPROBE "' '" VANTREL_SOUND_DIR "/" + layer + ".wav' 1.0 1 2 3 > /dev/null";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out))
            GTEST_SKIP() << "OpenAL Soft's wave driver is not available";
        int rate = 0;
        const auto recorded = audio_test::readMono(out, &rate);
        const auto runs = soundingRuns(recorded, rate);
        // One run is expected for each of the three pitches, in the order they were played.
        ASSERT_EQ(runs.size(), 3u);
        std::vector<std::vector<float>> parts;
        for (auto [first, last] : runs) {
            // Takes 16384 frames from the middle of each run, away from its start and end. The
            // length check keeps the cut inside the run: for [0, 44100) the middle is 22050 and
            // the cut is 13858 to 30242.
            const std::size_t mid = (first + last) / 2;
            ASSERT_GT(last - first, 16384u);
            parts.emplace_back(recorded.begin() + static_cast<long>(mid - 8192),
                               recorded.begin() + static_cast<long>(mid + 8192));
        }
        // Both ratios are measured against the first run, played at pitch 1, and may be off by one
        // percent.
        const double ratio2 = audio_test::pitchRatio(parts[0], parts[1], rate, 4000);
        const double ratio3 = audio_test::pitchRatio(parts[0], parts[2], rate, 4000);
        std::cout << layer << ": spectrum stretch at pitch 2 = " << ratio2 << ", at pitch 3 = " << ratio3
                  << "; strongest partial " << audio_test::peakFrequency(parts[0], rate, 20, 3000) << " / "
                  << audio_test::peakFrequency(parts[1], rate, 20, 3000) << " / "
                  << audio_test::peakFrequency(parts[2], rate, 20, 3000) << " Hz\n";
        EXPECT_NEAR(ratio2, 2.0, 0.02);
        EXPECT_NEAR(ratio3, 3.0, 0.03);
    }
}

// In this process the device is OpenAL Soft's silent null driver: streamed clips play, loop and end.
TEST(OpenAlPlayback, StreamedClipsPlayLoopAndEnd) {
    // Has to come before the backend is opened, since the driver is picked at that point and then
    // kept.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto backend = OpenAlBackend::open(error);
    if (!backend) GTEST_SKIP() << error;
    TempDir dir;
    audio_test::writeWav(dir.path() / "short.wav", audio_test::tone(440, 0.3));
    auto clip = AudioClip::load(dir.path() / "short.wav", "short", 0.0, error);  // stream everything
    ASSERT_TRUE(clip && clip->streamed) << error;
    // A streamed clip holds no samples; its voices read the file while they play.
    EXPECT_TRUE(clip->samples.empty());

    const auto once = backend->createVoice();
    const auto looped = backend->createVoice();
    for (auto voice : {once, looped}) backend->setClip(voice, clip);
    VoiceParams p;
    backend->setParams(once, p);
    // Only the second voice gets the loop flag; the first received its parameters before the
    // change and has to end by itself.
    p.loop = true;
    backend->setParams(looped, p);
    backend->play(once);
    backend->play(looped);
    EXPECT_EQ(backend->state(once), VoiceState::Playing);
    // Longer than the 0.3 s clip, so the first voice has run out and the looping one has passed
    // its end at least once.
    pump(*backend, 0.8);
    EXPECT_EQ(backend->state(once), VoiceState::Stopped);
    EXPECT_EQ(backend->state(looped), VoiceState::Playing);
    backend->pause(looped);
    EXPECT_EQ(backend->state(looped), VoiceState::Paused);
    backend->resume(looped);
    backend->stop(looped);
    EXPECT_EQ(backend->state(looped), VoiceState::Stopped);

    // A music file that vanished after loading leaves its voice silent, with one line.
    std::filesystem::remove(dir.path() / "short.wav");
    LogCapture log;
    const auto orphan = backend->createVoice();
    // The clip object is still valid, but with no samples in memory the voice has to open the
    // file, and that now fails.
    backend->setClip(orphan, clip);
    backend->play(orphan);
    EXPECT_EQ(backend->state(orphan), VoiceState::Stopped);
    EXPECT_EQ(log.errors().size(), 1u);
}
