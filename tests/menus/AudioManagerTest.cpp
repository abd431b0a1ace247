/*
 * Checks AudioManager with real clip files and the null audio backend. The fixture writes the
 * clips to a temp folder, makes that folder known to the AudioSystem, and load() builds a scene
 * whose sound fields name them. The tests call the manager's methods and read the outcome from its
 * audio source and from the master volume. The rule behind most of them is that the sound switch
 * acts on the master volume while the source plays on, whereas the stop methods act on the source
 * itself.
 */
#include "menus/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/HandlerBinding.h"
#include "state/Constant.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// A sound player with its clips in a temp folder: 4 s of music, 1 s effects, 2 s of rain.
class AudioManagerFixture : public ::testing::Test {
protected:
    // The lengths matter to the tests: 1.2 s is enough to end an effect but not the rain or the
    // music. The scene names the clips without folder or extension.
    void SetUp() override {
        Constant::restoreInitialValues();
        audio_test::writeWav(dir.path() / "music.wav", audio_test::tone(220, 4.0));
        audio_test::writeWav(dir.path() / "effect.wav", audio_test::tone(660, 1.0));
        audio_test::writeWav(dir.path() / "rain.wav", audio_test::tone(2000, 2.0));
        ctx.runtime().system<AudioSystem>()->addClipFolder(dir.path());
    }
    void TearDown() override { Constant::restoreInitialValues(); }

    // Replaces the scene in the same context, so a reference returned by an earlier call must not
    // be used afterwards. playOnAwake is off, so music that plays was started by the manager and
    // not by the source.
    AudioManager& load(bool withSource) {
        const std::string source =
            withSource ? R"({"type": "AudioSource", "loop": true, "playOnAwake": false},)" : "";
        ctx.loadJson(
            R"({"objects": [{"id": "snd", "name": "Sound", "components": [)" + source +
            R"({"type": "AudioManager", "GPbgSound": "music", "MMbgSound": "music", "buttonSound": "effect",
                         "levelCompleteSound": "effect", "LevelFailSound": "effect", "CollisionSound": "effect",
                         "CivilianDeadSound": "effect", "BrakeSound": "effect", "RainSound": "rain"}]}]})");
        ctx.step(1);
        return *ctx.object("Sound")->getComponent<AudioManager>();
    }
    float master() { return ctx.runtime().system<AudioSystem>()->masterVolume(); }
    // Reads the gain that arrived at the backend, to show that the master volume is passed on and
    // not merely stored. The cast is to a reference, so it throws if another backend is in use.
    float listenerGain() {
        return dynamic_cast<NullAudioBackend&>(ctx.runtime().system<AudioSystem>()->backend()).listenerGain();
    }

    // Declared before ctx and so destroyed after it: the clip folder exists as long as the audio
    // system that reads from it.
    TempDir dir;
    SceneTestContext ctx;
};

}  // namespace

TEST_F(AudioManagerFixture, StartUpSetsTheMasterVolumeFromTheSwitchAndStartsTheMusic) {
    // The second round begins with the master volume at 1 from the first, so start-up has to set
    // it to 0 actively.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "sound on" : "sound off");
        // Despite its name, true means that sound is on.
        Constant::MuteManager = on;
        AudioManager& m = load(true);
        EXPECT_EQ(master(), on ? 1.0f : 0.0f);
        EXPECT_EQ(listenerGain(), on ? 1.0f : 0.0f);
        EXPECT_EQ(AudioManager::instance.get(), &m);
        ASSERT_TRUE(m.audioSource);
        EXPECT_EQ(m.audioSource->clip().name, "music");
        EXPECT_TRUE(m.audioSource->isPlaying()) << "music plays even while muted";
    }
}

// StopAllSounds stops nothing: the music and both one-shots run on at volume 0, and PlayAllSounds
// makes them audible again in mid-play.
TEST_F(AudioManagerFixture, TheSwitchChangesOnlyTheMasterVolume) {
    AudioManager& m = load(true);
    m.PlayButtonSound();
    m.PlayRainSound();
    m.StopAllSounds();
    ctx.step(3);
    EXPECT_EQ(master(), 0.0f);
    EXPECT_TRUE(m.audioSource->isPlaying());
    EXPECT_EQ(m.audioSource->oneShotsPlaying(), 2);
    EXPECT_FLOAT_EQ(m.audioSource->volume, 1.0f);
    EXPECT_FALSE(m.audioSource->mute);
    m.PlayAllSounds();
    ctx.step(1);
    EXPECT_EQ(master(), 1.0f);
    EXPECT_TRUE(m.audioSource->isPlaying());
    EXPECT_EQ(m.audioSource->oneShotsPlaying(), 2);
    // Together with the frames stepped before, this is past the 1 s click and short of the 2 s
    // rain.
    ctx.stepSeconds(1.2f);
    EXPECT_EQ(m.audioSource->oneShotsPlaying(), 1) << "the 1 s click is over, the rain still falls";
}

// Neither method picks out its own sound. The collision effect ends with the rain and the music,
// and the music stays off until ResumeBgMusic.
TEST_F(AudioManagerFixture, StopRainSoundAndStopBgMusicStopTheWholeSource) {
    for (auto stop : {&AudioManager::StopRainSound, &AudioManager::StopBgMusic}) {
        // Made anew in each round, so a line logged in one cannot satisfy the check in the other.
        LogCapture log;
        AudioManager& m = load(true);
        m.PlayRainSound();
        m.PlayCollisionSound();
        (m.*stop)();
        EXPECT_FALSE(m.audioSource->isPlaying());
        EXPECT_EQ(m.audioSource->oneShotsPlaying(), 0);
        // Of the two methods, StopBgMusic alone logs this text.
        EXPECT_EQ(log.contains("kgoijkl"), stop == &AudioManager::StopBgMusic);
        m.ResumeBgMusic();
        EXPECT_TRUE(m.audioSource->isPlaying());
        EXPECT_EQ(m.audioSource->clip().name, "music");
    }
}

TEST_F(AudioManagerFixture, PlayBgSoundRestartsTheMusic) {
    AudioManager& m = load(true);
    ctx.stepSeconds(1.0f);
    EXPECT_GT(m.audioSource->time(), 0.9);
    m.PlayBgSound();
    // No frame is stepped after PlayBgSound, so the position must be back at the start and not at
    // the 1 s reached before.
    EXPECT_LT(m.audioSource->time(), 0.01);
    EXPECT_TRUE(m.audioSource->isPlaying());
}

// The manager still registers as the instance and still drives the master volume; the calls that
// need a source do nothing.
TEST_F(AudioManagerFixture, WithoutAnAudioSourceEveryOperationIsSilentAndRaisesNothing) {
    LogCapture log;
    AudioManager& m = load(false);
    EXPECT_FALSE(m.audioSource);
    EXPECT_EQ(AudioManager::instance.get(), &m);
    m.PlayBgSound();
    // The sound can be given as one of the manager's own fields or, as on the next line, by clip
    // name.
    m.PlayOneShotSound(m.buttonSound);
    m.PlayOneShotSound(std::string("effect"));
    m.PlayButtonSound();
    m.PlayRainSound();
    m.PlayBrakeSound();
    m.PlayLevelSuccessSound();
    m.PlayLevelFailSound();
    m.PlayCollisionSound();
    m.ResumeBgMusic();
    m.StopRainSound();
    m.StopBgMusic();
    m.StopAllSounds();
    EXPECT_EQ(master(), 0.0f);
    m.PlayAllSounds();
    EXPECT_EQ(master(), 1.0f);
    // Gives errors that would show up only in a later frame the chance to be logged.
    ctx.step(2);
    EXPECT_TRUE(log.errors().empty());
}

namespace {
// Two button bindings, as a menu button would carry them.
class BindingProbe : public Behaviour {
public:
    HandlerBinding soundOn, oneShot;
    // These names are the JSON keys under which the scene below writes the two bindings.
    void describe(Fields& f) override { f("soundOn", soundOn)("oneShot", oneShot); }
};
}  // namespace

TEST_F(AudioManagerFixture, HandlersBindByNameAndTheInstanceEmptiesWithItsScene) {
    ctx.registry().add<BindingProbe>("BindingProbe");
    ctx.loadJson(std::string(R"({"objects": [
        {"id": "snd", "name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                                       {"type": "AudioManager", "GPbgSound": "music"}]},
        {"id": "btn", "name": "Button", "components": [{"type": "BindingProbe",
            "soundOn": {"object": "#snd", "component": "AudioManager", "handler": "PlayAllSounds"},
            "oneShot": {"object": "#snd", "component": "AudioManager", "handler": "PlayOneShotSound", "arg": "effect"}}]}]})"));
    ctx.step(1);
    auto& m = *ctx.object("Sound")->getComponent<AudioManager>();
    auto& probe = *ctx.object("Button")->getComponent<BindingProbe>();
    // Brings the master volume to 0 first, so that the 1 checked below can come from the binding
    // alone.
    m.StopAllSounds();
    EXPECT_TRUE(probe.soundOn.invoke());
    EXPECT_EQ(master(), 1.0f);
    // The binding's "arg" from the JSON is handed to PlayOneShotSound as the clip name.
    EXPECT_TRUE(probe.oneShot.invoke());
    EXPECT_EQ(m.audioSource->oneShotsPlaying(), 1);

    // Loading an empty scene destroys the manager; the static instance must then read as empty
    // instead of pointing at it.
    ctx.loadJson(std::string(R"({"objects": []})"));
    EXPECT_FALSE(AudioManager::instance);
}

// Start-up takes the volume from Constant::MuteManager, so resetting that field before the level
// loads is enough to bring the sound back, without a call to PlayAllSounds.
TEST_F(AudioManagerFixture, SoundOffInTheMenuDoesNotOutlastTheStartOfALevel) {
    Constant::MuteManager = false;
    AudioManager& menu = load(true);
    EXPECT_EQ(master(), 0.0f);
    menu.PlayButtonSound();  // still plays, silently
    EXPECT_EQ(menu.audioSource->oneShotsPlaying(), 1);

    Constant::resetConstant();  // what the gameplay screen's start-up does
    AudioManager& level = load(true);
    EXPECT_EQ(master(), 1.0f);
    level.StopAllSounds();                                                  // a pause
    // The choice rests on MuteManager and not on the volume before the pause. The pause has just
    // set the volume to 0, so the 1 below shows that the first branch ran.
    Constant::MuteManager ? level.PlayAllSounds() : level.StopAllSounds();  // the resume's rule
    EXPECT_EQ(master(), 1.0f);
}
