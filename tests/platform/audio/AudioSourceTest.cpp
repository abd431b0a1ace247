/*
 * Exercises audio sources, from scene fields to what the backend receives, and the decoding of
 * sound files into clips. The fixture writes short tones to a temporary folder, loads a small
 * scene from JSON and advances it by simulated frames, so playing times are exact and need no
 * sound device. Results are read from the source's own state, from the parameters handed to the
 * null backend, or from captured log lines. The rolloff and decoder tests need no scene and call
 * the code directly.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A scene with one source on "Speaker" and a listener on "Camera"; clips come from a temp folder.
class AudioSourceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        audio_test::writeWav(dir.path() / "one_second.wav", audio_test::tone(440, 1.0));
        audio_test::writeWav(dir.path() / "short.wav", audio_test::tone(880, 0.25));
        system().addClipFolder(dir.path());
    }
    AudioSystem& system() { return *ctx.runtime().system<AudioSystem>(); }
    // The cast to a reference throws std::bad_cast if the system runs on another backend, so a
    // wrong setup fails at once.
    NullAudioBackend& backend() { return dynamic_cast<NullAudioBackend&>(system().backend()); }
    // The text is pasted right after the type value, so it has to start with a comma or be empty.
    // Each call loads a new scene; take the returned reference afresh and don't use one from an
    // earlier load.
    AudioSource& load(const std::string& sourceFields) {
        ctx.loadJson(R"({"objects": [
            {"id": "cam", "name": "Camera", "components": [{"type": "AudioListener"}]},
            {"id": "spk", "name": "Speaker", "components": [{"type": "AudioSource")" +
                     sourceFields + R"(}]}]})");
        return *ctx.object("Speaker")->getComponent<AudioSource>();
    }

    // Declared before the context so that it is destroyed after it: the clip folder outlives the
    // audio system reading from it.
    TempDir dir;
    SceneTestContext ctx{SceneTestContext::Setup{{}, {}, 0.05f}};
};

}  // namespace

TEST_F(AudioSourceFixture, PlaysForTheClipsLengthOverItsPitchAndLoopsWhenAsked) {
    struct Case {
        const char* fields;
        float secondsPlaying;  // still playing after this much
        float secondsStopped;  // stopped after this much (0: never)
    };
    // The expected length is one second divided by the pitch, bracketed by 0.1 s on either side:
    // pitch 2 lasts 0.5 s, so it plays at 0.4 and is over at 0.6. The looping case is checked well
    // past the clip's length.
    const Case cases[] = {
        {R"(, "clip": "one_second")", 0.9f, 1.1f},
        {R"(, "clip": "one_second", "pitch": 2.0)", 0.4f, 0.6f},
        {R"(, "clip": "one_second", "pitch": 0.5)", 1.9f, 2.1f},
        {R"(, "clip": "one_second", "loop": true)", 3.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        AudioSource& s = load(c.fields);
        ctx.step(1);
        EXPECT_TRUE(s.isPlaying()) << "plays on awake";
        // One frame has already run, so it is taken off the wait; the total then matches the time
        // in the table.
        ctx.stepSeconds(c.secondsPlaying - ctx.frameTime());
        EXPECT_TRUE(s.isPlaying());
        if (c.secondsStopped > 0) {
            ctx.stepSeconds(c.secondsStopped - c.secondsPlaying);
            EXPECT_FALSE(s.isPlaying());
        }
    }
}

TEST_F(AudioSourceFixture, OneShotsPlayOverTheClipAndStopEndsEverything) {
    AudioSource& s = load(R"(, "clip": "one_second", "loop": true)");
    auto shortClip = system().clip("short");
    s.playOneShot(shortClip);
    s.playOneShot(shortClip, 0.5f);
    ctx.step(1);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    // With the frame before it this makes 0.35 s, enough to end both one-shots while the looping
    // clip goes on.
    ctx.stepSeconds(0.3f);  // one-shots are 0.25 s long
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying());

    s.playOneShot(shortClip);
    // No frame runs between these calls and the checks, so stopping has to show at once, for the
    // main clip as well as the one-shot.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);

    s.play();
    s.pause();
    ctx.stepSeconds(2.0f);
    EXPECT_TRUE(s.isPaused());
    s.unPause();
    EXPECT_TRUE(s.isPlaying());

    ctx.object("Speaker")->setActive(false);
    EXPECT_FALSE(s.isPlaying()) << "a hidden object falls silent";
    ctx.object("Speaker")->setActive(true);
    EXPECT_TRUE(s.isPlaying()) << "and plays on awake again when shown";
}

TEST_F(AudioSourceFixture, MasterVolumeIsTheListenerGainAndLeavesSourcesAlone) {
    AudioSource& s = load(R"(, "clip": "one_second", "loop": true, "volume": 0.8)");
    // The gain reaches the backend through the frame update, so each change is followed by a step
    // before it is read. The source must keep playing at zero, or it could not be heard again when
    // the volume returns.
    system().setMasterVolume(0);
    ctx.step(2);
    EXPECT_EQ(backend().listenerGain(), 0.0f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FLOAT_EQ(s.volume, 0.8f);
    system().setMasterVolume(1);
    ctx.step(1);
    EXPECT_EQ(backend().listenerGain(), 1.0f);
}

TEST_F(AudioSourceFixture, TheBackgroundHoldsWhatPlaysAndGivesBackExactlyThat) {
    AudioSource& music = load(R"(, "clip": "one_second", "loop": true)");
    // A second source, paused by the game before the background pause begins, shows that resuming
    // does not simply start everything that is paused.
    GameObject* other = ctx.scene().createObject("Held");
    AudioSource& held = *other->addComponent<AudioSource>();
    held.setClip(system().clip("one_second"));
    held.play();
    held.pause();
    music.playOneShot(system().clip("short"));
    ctx.step(1);
    ctx.runtime().setPaused(true);
    EXPECT_FALSE(music.isPlaying());
    // Thirty frames of 0.05 s are 1.5 s, far more than the 0.2 s the one-shot has left. It can
    // only still be playing afterwards if its time stood still.
    ctx.step(30);  // frames while in the background
    ctx.runtime().setPaused(false);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.oneShotsPlaying(), 1);
    EXPECT_TRUE(held.isPaused()) << "what the game paused stays paused";
}

TEST(AudioSourceRolloff, AttenuatesByMode) {
    struct Case {
        AudioRolloff mode;
        float distance;
        float gain;
    };
    // With distances 2 and 50, logarithmic gain is minimum over distance: 2/4 = 0.5, and 2/50 =
    // 0.04 from the maximum on. Linear falls from 1 to 0 between them: 1 - (26 - 2)/(50 - 2) =
    // 0.5. The custom curve is read at distance over maximum, without the minimum: 12.5/50 = 0.25
    // lies halfway between the keys 1 and 0.2, giving 0.6.
    const Case cases[] = {
        {AudioRolloff::Logarithmic, 0.5f, 1.0f},    {AudioRolloff::Logarithmic, 4.0f, 0.5f},
        {AudioRolloff::Logarithmic, 100.0f, 0.04f},  // held at its value at the maximum distance
        {AudioRolloff::Linear, 2.0f, 1.0f},         {AudioRolloff::Linear, 26.0f, 0.5f},
        {AudioRolloff::Linear, 60.0f, 0.0f},        {AudioRolloff::Custom, 0.0f, 1.0f},
        {AudioRolloff::Custom, 12.5f, 0.6f},        {AudioRolloff::Custom, 37.5f, 0.1f},
        {AudioRolloff::Custom, 80.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " at " << c.distance);
        AudioSource s;
        s.rolloffMode = c.mode;
        s.minDistance = 2;
        s.maxDistance = 50;
        s.rolloffCurve = {{0, 1}, {0.5f, 0.2f}, {1, 0}};
        EXPECT_NEAR(s.attenuation(c.distance), c.gain, 1e-4);
    }
}

TEST_F(AudioSourceFixture, SpatialSourcesGetPositionDistanceGainAndDopplerVelocity) {
    AudioSource& s = load(R"(, "clip": "one_second", "loop": true, "spatialBlend": 1, "minDistance": 1,
                              "maxDistance": 50, "rolloffMode": "Linear", "dopplerLevel": 5)");
    ctx.object("Speaker")->transform().setPosition(Vec3(0, 0, 26.0f));
    // This frame gives the source a previous position; velocity comes from the change between two
    // frames.
    ctx.step(1);
    // Half a metre in a 0.05 s frame makes the 10 m/s.
    const Vec3 moveEachFrame(0, 0, -0.5f);  // toward the listener at 10 m/s
    ctx.object("Speaker")->transform().setPosition(Vec3(0, 0, 26.0f) + moveEachFrame);
    ctx.step(1);
    const VoiceParams* p = backend().params(1);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->spatial);
    EXPECT_NEAR(p->position.z, 25.5f, 1e-4);
    // Linear rolloff at 25.5 m with distances 1 and 50: 1 - 24.5/49 = 0.5.
    EXPECT_NEAR(p->gain, 0.5f, 1e-3);
    EXPECT_NEAR(p->velocity.z, -10.0f * 5, 1e-2) << "Doppler level scales the relative velocity";
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceFixture, MissingOrDamagedClipsGiveOneErrorLineAndASilentSource) {
    std::ofstream(dir.path() / "garbage.wav") << "this is not a sound file at all";
    std::ofstream(dir.path() / "fake.ogg") << "OggS and then nothing that decodes";
    {
        // The inner scope closes the stream, so the bytes are on disk before the clip is loaded.
        std::ofstream cut(dir.path() / "cut.wav", std::ios::binary);
        // The length is given because the text contains zero bytes, which would end it early as a
        // C string.
        cut.write("RIFF\x24\x00\x00\x00WAVEfmt ", 16);  // ends inside the header
    }
    {
        std::ofstream odd(dir.path() / "odd.wav", std::ios::binary);
        const char header[] =
            "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x55\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0";
        // Takes the whole array with its embedded zeros and drops only the terminator the compiler
        // adds.
        odd.write(header, sizeof(header) - 1);  // MP3 inside WAV
    }
    for (const char* name : {"no_such_clip", "garbage", "fake", "cut", "odd"}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so the count of one belongs to this file alone.
        LogCapture log;
        AudioSource& s = load(std::string(R"(, "clip": ")") + name + "\"");
        ctx.step(2);
        // Asking again, for the clip and for a one-shot, must neither start a voice nor log the
        // failure a second time.
        s.play();
        s.playOneShot(s.clip());
        ctx.step(1);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.oneShotsPlaying(), 0);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(name), std::string::npos) << log.errors()[0];
        // The same name in a newly loaded scene adds no line either, so the failure has to be
        // remembered beyond the life of one source.
        load(std::string(R"(, "clip": ")") + name + "\"");
        EXPECT_EQ(log.errors().size(), 1u) << "reported once";
    }
}

TEST(AudioDecoder, ReadsEveryWavSampleFormat) {
    TempDir dir;
    // Four frames: 0, half scale up, half scale down, near full scale; as 8-bit, 16-bit, float, extensible.
    auto write = [&](const char* name, int tag, int bits, const std::string& data, bool extensible) {
        std::ofstream out(dir.path() / name, std::ios::binary);
        // Numbers are written in the machine's own byte order. WAV is little-endian, so the helper
        // relies on a little-endian host.
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        const std::uint32_t fmtSize = extensible ? 40 : 16;
        out.write("RIFF", 4);
        // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 8 plus the format block, 8
        // plus the data. For the 8-bit file that is 4 + 24 + 12 = 40. No padding byte is written,
        // so the data length must be even.
        u32(4 + 8 + fmtSize + 8 + static_cast<std::uint32_t>(data.size()));
        out.write("WAVEfmt ", 8);
        u32(fmtSize);
        // The extensible form puts a marker here and moves the real format tag into the extension
        // below.
        u16(static_cast<std::uint16_t>(extensible ? 0xFFFE : tag));
        u16(1);
        u32(8000);
        u32(8000 * bits / 8);
        u16(static_cast<std::uint16_t>(bits / 8));
        u16(static_cast<std::uint16_t>(bits));
        if (extensible) {
            // The extension is 22 bytes: 2 for valid bits, 4 for the channel mask and 16 for the
            // subformat, whose first two bytes are the real tag. With the 16 basic bytes and this
            // size field the block comes to 40.
            u16(22);
            u16(static_cast<std::uint16_t>(bits));
            u32(4);
            u16(static_cast<std::uint16_t>(tag));
            out.write("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
        }
        out.write("data", 4);
        u32(static_cast<std::uint32_t>(data.size()));
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
    };
    const std::int16_t pcm16[] = {0, 16384, -16384, 32767};
    const float floats[] = {0.0f, 0.5f, -0.5f, 1.0f};
    // 8-bit WAV samples are unsigned around 0x80: 0xC0 is 64 above it, and 64 * 256 = 16384. The
    // top value 0xFF gives 127 * 256 = 32512, which is 255 short of 32767, so the comparison below
    // allows 256.
    write("u8.wav", 1, 8, std::string("\x80\xC0\x40\xFF", 4), false);
    write("s16.wav", 1, 16, std::string(reinterpret_cast<const char*>(pcm16), sizeof(pcm16)), false);
    write("f32.wav", 3, 32, std::string(reinterpret_cast<const char*>(floats), sizeof(floats)), false);
    write("ext.wav", 3, 32, std::string(reinterpret_cast<const char*>(floats), sizeof(floats)), true);
    for (const char* name : {"u8.wav", "s16.wav", "f32.wav", "ext.wav"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto clip = AudioClip::load(dir.path() / name, name, 60, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->sampleRate, 8000);
        ASSERT_EQ(clip->frames, 4);
        const std::int16_t want[] = {0, 16384, -16384, 32767};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(clip->samples[static_cast<std::size_t>(i)], want[i], 256) << i;
    }
}

TEST(AudioDecoder, ReadsOggVorbisWholeAndStreamed) {
    TempDir dir;
    const auto file = dir.path() / "tone.ogg";
    const std::string command = "sox -q -n -r 44100 -c 1 '" + file.string() + "' synth 0.5 sine 440 vol 0.5";
    // Without a sox that can write this format there is no file to read, so the test is skipped
    // and not failed.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    std::string error;
    auto whole = AudioClip::load(file, "tone", 60, error);
    ASSERT_TRUE(whole) << error;
    EXPECT_FALSE(whole->streamed);
    EXPECT_EQ(whole->sampleRate, 44100);
    // Half a second at 44100 Hz is 22050 frames; the margin leaves room for the encoder.
    EXPECT_NEAR(static_cast<double>(whole->frames), 22050, 64);
    std::vector<float> mono(whole->samples.begin(), whole->samples.end());
    // Brings 16-bit samples into the range -1 to 1.
    for (float& v : mono) v /= 32768.0f;
    EXPECT_NEAR(audio_test::peakFrequency(mono, 44100, 100, 2000), 440, 3);

    // The limit is now shorter than the half-second clip, so it is streamed. Its length must still
    // be known and equal to that of the fully decoded one.
    auto streamed = AudioClip::load(file, "tone", 0.1, error);
    ASSERT_TRUE(streamed);
    EXPECT_TRUE(streamed->streamed);
    EXPECT_EQ(streamed->frames, whole->frames);
}
