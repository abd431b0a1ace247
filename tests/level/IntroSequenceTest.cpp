/*
 * Runs CameraAnimationManager against a scene of bare objects and checks what it shows, hides and
 * writes to Constant at set times. The cameras change near 2.2 and 5.2 seconds, the intro ends
 * near 8.1, and the flash is gone by 9.2, when the clock runs again. Checks sit just before and
 * just after these moments. close() is the other way out and is compared with the natural end. A
 * test that loads more than once must set elapsed_ back to zero first, because stepTo() counts
 * from the load.
 */
#include "level/CameraAnimationManager.h"
#include "menus/AudioManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/AudioAnalysis.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <initializer_list>

using json = nlohmann::json;

namespace {

// Each entry is both an object id and the name of the manager's field that refers to it, so load()
// can wire them in one loop. An entry must therefore match a field name exactly.
const char* const kHudItems[] = {"a", "b", "brake", "c",    "d",     "e",          "f",      "g",    "h",
                                 "i", "l", "m",     "Mode", "Steer", "AccelBrake", "health", "Timer"};

// Every object the intro shows and hides, all shown to begin with (so that each hide is seen), the
// three intro cameras hidden, a riding camera under them, and a sound player with music.
class IntroSequence : public ::testing::Test {
protected:
    void SetUp() override {
        Constant::restoreInitialValues();
        // The clip is made here, so the music needs no asset; its file name is the one that load()
        // gives to GPbgSound.
        audio_test::writeWav(dir.path() / "music.wav", audio_test::tone(220, 2.0));
        ctx.runtime().system<AudioSystem>()->addClipFolder(dir.path());
    }
    void TearDown() override { Constant::restoreInitialValues(); }

    void load() {
        json objects = json::array();
        json manager = {{"type", "CameraAnimationManager"}};
        for (const char* id : kHudItems) {
            objects.push_back({{"id", id}});
            manager[id] = std::string("#") + id;
        }
        objects.push_back({{"id", "Close"}});
        manager["Close"] = "#Close";
        objects.push_back({{"id", "Flicker"}, {"active", false}});
        manager["Flicker"] = "#Flicker";
        for (int k = 0; k < 3; ++k) {
            const std::string n = std::to_string(k);
            objects.push_back({{"id", "text" + n}, {"active", false}});
            // Heights of 10, 20 and 30 let view() tell by position alone which camera is drawn,
            // with the riding camera at 0. Depth 1 puts them above the riding camera, which sets
            // none.
            objects.push_back({{"id", "cam" + n},
                               {"active", false},
                               {"position", {0, 10.0 * (k + 1), 0}},
                               {"components", {{{"type", "Camera"}, {"depth", 1}}}}});
            // The digits run against the names: Sec1 holds "3", Sec2 "2" and Sec3 "1".
            objects.push_back({{"id", "Sec" + std::to_string(k + 1)},
                               {"components", {{{"type", "Text"}, {"text", std::to_string(3 - k)}}}}});
            // Neither array exists before the first pass; push_back on a null json value turns it
            // into an array.
            manager["text"].push_back("#text" + n);
            manager["_animationCameras"].push_back("#cam" + n);
            manager["Sec" + std::to_string(k + 1)] = "#Sec" + std::to_string(k + 1);
        }
        objects.push_back({{"id", "riding"}, {"components", {{{"type", "Camera"}}}}});
        // With playOnAwake off, the source does not start by itself with the scene, so music heard
        // later was asked for.
        objects.push_back({{"id", "sound"},
                           {"components",
                            {{{"type", "AudioSource"}, {"playOnAwake", false}},
                             {{"type", "AudioManager"}, {"GPbgSound", "music"}}}}});
        objects.push_back({{"id", "intro"}, {"components", json::array({manager})}});
        ctx.loadJson(json{{"scene", "Intro"}, {"objects", objects}});
    }

    bool shown(const std::string& id) { return ctx.object(id)->activeSelf(); }
    std::string text(const std::string& id) { return ctx.object(id)->getComponent<Text>()->text; }
    CameraAnimationManager& manager() { return *ctx.find<CameraAnimationManager>(); }
    // The position of the one view that is drawn.
    Vec3 view() {
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value. With no
        // view the result is (-1, -1, -1), which matches no camera of this scene.
        const auto& views = ctx.runtime().system<RenderSystem>()->prepare(1920, 1080, false).views;
        EXPECT_EQ(views.size(), 1u);
        return views.empty() ? Vec3(-1) : views.front().position;
    }
    // Steps to `seconds` of simulation time since the load.
    void stepTo(float seconds) {
        // Half a frame of slack stops at the frame nearest the target, so rounding in the sum
        // cannot add a step: at 60 frames a second, stepTo(0.1) takes six. A time already passed
        // takes none.
        while (elapsed_ + ctx.frameTime() * 0.5f < seconds) {
            ctx.step();
            elapsed_ += ctx.frameTime();
        }
    }
    void expectShown(std::initializer_list<const char*> ids, bool expected) {
        for (const char* id : ids) EXPECT_EQ(shown(id), expected) << id;
    }

    // Declared before ctx and so destroyed after it: the clip folder outlasts the audio system
    // that was given it.
    TempDir dir;
    SceneTestContext ctx;
    float elapsed_ = 0;
};

TEST_F(IntroSequence, ThreeCamerasWithTheirCaptionsThenTheControlsAndTheFlash) {
    Constant::ControlModeDecider = 0;
    Constant::time1 = true;
    load();
    stepTo(0.1f);
    expectShown({"cam0", "text0", "Close", "brake", "health"}, true);
    expectShown({"cam1", "cam2", "text1", "text2", "Timer", "a", "b",    "c",     "d",          "e",
                 "f",    "g",    "h",     "i",     "l",     "m", "Mode", "Steer", "AccelBrake", "Flicker"},
                false);
    EXPECT_FALSE(Constant::time);
    EXPECT_EQ(view(), Vec3(0, 10, 0)) << "the first intro camera is the view";

    // Every step stops the clock again, whatever set it meanwhile.
    const struct {
        // Times on either side of a camera change: cam1 must still be hidden at 2.1 and shown at
        // 2.3.
        float before, after;
        const char *camera, *caption, *previousCaption;
        Vec3 view;
    } steps[] = {{2.1f, 2.3f, "cam1", "text1", "text0", {0, 20, 0}},
                 {5.1f, 5.3f, "cam2", "text2", "text1", {0, 30, 0}}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.camera);
        stepTo(s.before);
        EXPECT_FALSE(shown(s.camera));
        // Set to true just before the change, so that finding it false afterwards proves that this
        // step wrote it.
        Constant::time = true;
        stepTo(s.after);
        EXPECT_FALSE(Constant::time);
        expectShown({s.camera, s.caption}, true);
        EXPECT_FALSE(shown(s.previousCaption));
        EXPECT_EQ(view(), s.view);
    }
    EXPECT_FALSE(shown("cam0"));
    EXPECT_FALSE(shown("cam1"));

    stepTo(8.0f);
    EXPECT_FALSE(shown("a"));
    Constant::time = true;
    stepTo(8.2f);
    EXPECT_FALSE(Constant::time);
    // The counter ends at the index of the last camera; after a skip during the first camera it is
    // still 0.
    EXPECT_EQ(manager().counter, 2);
    expectShown({"brake", "a", "b", "d", "e", "g", "h", "i", "l", "m", "Mode", "Flicker", "health"}, true);
    expectShown({"cam0", "cam1", "cam2", "Close", "Steer", "AccelBrake", "c", "f", "Timer"}, false);
    EXPECT_EQ(text("Sec3"), "");
    EXPECT_EQ(text("Sec2"), "2") << "only Sec3 is emptied at the natural end";
    EXPECT_EQ(view(), Vec3(0, 0, 0)) << "the riding camera takes over";

    // The flash and the stopped clock end together between these two times, a second after the
    // controls came back.
    stepTo(9.0f);
    EXPECT_TRUE(shown("Flicker"));
    EXPECT_FALSE(Constant::time);
    stepTo(9.2f);
    EXPECT_FALSE(shown("Flicker"));
    EXPECT_TRUE(Constant::time);
}

TEST_F(IntroSequence, ThePauseHoldsTheIntro) {
    load();
    stepTo(1.0f);
    ctx.runtime().clock().setTimeScale(0);
    // Uses stepSeconds rather than stepTo so that the paused five seconds stay out of elapsed_. If
    // the intro had gone on during the pause, cam0 would be long gone at the checks below.
    ctx.stepSeconds(5.0f);
    EXPECT_TRUE(shown("cam0"));
    ctx.runtime().clock().setTimeScale(1);
    stepTo(2.1f);
    EXPECT_TRUE(shown("cam0"));
    stepTo(2.3f);
    EXPECT_TRUE(shown("cam1"));
}

TEST_F(IntroSequence, EachControlModeGetsItsControlsAtTheEndAndAfterASkip) {
    // Tilt: `b` comes back at the natural end, a skip leaves it hidden.
    const struct {
        int mode;
        bool skip;
        bool d, e, steer, accelBrake, b;
    } cases[] = {{0, false, true, true, false, false, true},  {0, true, true, true, false, false, true},
                 {1, false, false, false, true, false, true}, {1, true, false, false, true, false, true},
                 {2, false, false, false, false, true, true}, {2, true, false, false, false, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.skip ? " skipped" : " to the end"));
        Constant::ControlModeDecider = c.mode;
        // Without this reset the second case would begin at 8.2, and stepTo(1.0f) would return
        // without a single frame.
        elapsed_ = 0;
        load();
        stepTo(1.0f);
        if (c.skip) manager().close();
        // Skipped cases run on to the same time, so a leftover step of the intro that changed the
        // controls would show.
        stepTo(8.2f);
        EXPECT_EQ(shown("d"), c.d);
        EXPECT_EQ(shown("e"), c.e);
        EXPECT_EQ(shown("Steer"), c.steer);
        EXPECT_EQ(shown("AccelBrake"), c.accelBrake);
        EXPECT_EQ(shown("b"), c.b);
        expectShown({"a", "brake", "g", "h", "i", "l", "m", "Mode"}, true);
        expectShown({"c", "f", "Close"}, false);
    }
}

TEST_F(IntroSequence, ASkipAtOneSecondEndsItAtOnce) {
    Constant::levelControllerVar = 5;
    Constant::time1 = false;
    load();
    stepTo(1.0f);
    Constant::time = true;  // the results controller sets it before it calls the skip
    manager().close();
    // Checked with no frame in between: the skip does its work inside the call. The battery bar is
    // hidden because time1 is false, and the timer shows because the level is 5.
    expectShown({"cam0", "cam1", "cam2", "Close", "health"}, false);
    expectShown({"Timer", "a", "b", "brake", "d", "e"}, true);
    for (const char* sec : {"Sec1", "Sec2", "Sec3"}) EXPECT_EQ(text(sec), "") << sec;
    EXPECT_EQ(view(), Vec3(0, 0, 0));
    // 600 frames are ten seconds, beyond the time at which the flash would have ended. ASSERT
    // stops at the first bad frame instead of reporting hundreds.
    for (int frame = 0; frame < 600; ++frame) {
        ctx.step();
        ASSERT_FALSE(shown("Flicker")) << "frame " << frame;
        ASSERT_FALSE(shown("cam1") || shown("cam2")) << "frame " << frame;
    }
    EXPECT_EQ(manager().counter, 0);
    EXPECT_TRUE(Constant::time) << "no step of the intro stops the clock after a skip";
}

TEST_F(IntroSequence, OnlyASkipOnLevelsFourToNineShowsTheTimerAndOnlyTheFreeRideStartsTheMusic) {
    // The levels sit on both sides of each limit: 3 and 4, 9 and 10.
    const struct {
        int level;
        bool timer, music;
    } cases[] = {{0, false, false}, {3, false, false}, {4, true, false}, {9, true, false}, {10, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        Constant::levelControllerVar = c.level;
        elapsed_ = 0;
        load();
        stepTo(0.5f);
        // Music and volume are put down first, so a playing source and a volume of 1 can only come
        // from close(). On the other levels both must stay as they are left here.
        AudioManager::instance->StopBgMusic();
        ctx.runtime().system<AudioSystem>()->setMasterVolume(0);
        manager().close();
        EXPECT_EQ(shown("Timer"), c.timer);
        EXPECT_EQ(AudioManager::instance->audioSource->isPlaying(), c.music);
        EXPECT_EQ(ctx.runtime().system<AudioSystem>()->masterVolume(), c.music ? 1.0f : 0.0f);
    }
    // The natural end never shows the timer.
    Constant::levelControllerVar = 5;
    elapsed_ = 0;
    load();
    stepTo(9.5f);
    EXPECT_FALSE(shown("Timer"));
}

TEST_F(IntroSequence, TheBatteryBarFollowsWhetherTheLevelHasAClock) {
    for (bool clock : {false, true})
        for (bool skip : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (clock ? "clock" : "no clock") << (skip ? ", skipped" : ""));
            Constant::time1 = clock;
            elapsed_ = 0;
            load();
            stepTo(1.0f);
            if (skip) manager().close();
            stepTo(8.2f);
            // The bar starts out shown, so false means that the intro hid it, whichever way it
            // ended.
            EXPECT_EQ(shown("health"), clock);
        }
}

// The manager has no field set at all. Ten seconds cover the whole sequence, and the running clock
// shows that it reached its last step; close() must then also cope with nothing to act on.
TEST_F(IntroSequence, MissingReferencesAreSkipped) {
    Constant::ControlModeDecider = 2;
    ctx.loadJson(
        json{{"scene", "Bare"},
             {"objects", {{{"id", "intro"}, {"components", {{{"type", "CameraAnimationManager"}}}}}}}});
    ctx.stepSeconds(10.0f);
    EXPECT_TRUE(Constant::time);
    manager().close();
}

}  // namespace
