// The window's own events, scripted through SDL's queue on the offscreen driver: what a paused game
// costs, and what size it draws at after a mode change.
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/Display.h"
#include "platform/window/DrawableSize.h"
#include "platform/window/SdlWindowSystem.h"
#include "support/AudioAnalysis.h"
#include "support/GlTestRuntime.h"
#include "support/SceneTestContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <thread>

// Stays global like WindowPlacement, because gtest finds it by argument-dependent lookup.
static void PrintTo(const WindowPlacement& p, std::ostream* out) {
    *out << p.width << " x " << p.height << (p.fullscreen ? " fullscreen" : "");
}

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body and
// not in a helper.
#define REQUIRE_GL(gl) \
    if (!(gl).available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << (gl).why()

// A real runtime on a 320 x 180 window with a looping sound, so that drawing and audio can both be
// watched. Tests put SDL events in the queue, and the next step reads them.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // Without GL nothing is loaded, and REQUIRE_GL at the top of each test ends it before it
        // touches the scene.
        if (!gl.available()) return;
        audio_test::writeWav(sounds.path() / "hum.wav", audio_test::tone(220, 1.0));
        // The folder is added before the scene loads, because the Floor's AudioSource names the
        // clip found there.
        gl.runtime().system<AudioSystem>()->addClipFolder(sounds.path());
        gl.loadJson(nlohmann::json::parse(R"({"objects": [
            {"id": "cam", "name": "Cam", "position": [0, 5, 0], "rotation": [90, 0, 0],
             "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
            {"id": "floor", "name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Plane"},
                {"type": "AudioSource", "clip": "hum", "loop": true}]}]})"));
    }
    SdlWindowSystem& window() { return *gl.runtime().system<SdlWindowSystem>(); }
    Display& display() { return *gl.runtime().system<Display>(); }
    AudioSource& hum() { return *gl.runtime().scene().find("Floor")->getComponent<AudioSource>(); }
    // The union is zeroed and only window events get a window ID, since the app events carry none.
    // SDL copies the event into its queue, so a local one is enough.
    void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) {
            e.window.event = windowEvent;
            e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window().sdlWindow()));
        }
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    // Declared before gl and so destroyed after it: the sound folder outlasts the runtime that
    // plays from it.
    TempDir sounds;
    GlTestRuntime gl{320, 180};
};

// Each pair is an SDL event type and its window event code; the code is 0 for types that have
// none.
struct Background {
    const char* what;
    std::vector<std::pair<Uint32, Uint8>> leave;  // events that send the game to the background
    std::vector<std::pair<Uint32, Uint8>> back;   // and those that bring it back
};

// Lets gtest name the case in its output instead of dumping the bytes of the struct.
void PrintTo(const Background& b, std::ostream* out) { *out << b.what; }

class WindowBackground : public WindowEvents, public ::testing::WithParamInterface<Background> {};

}  // namespace

// Runs once per Background: counts are noted while the game plays, the leave events pause it, and
// after 30 idle rounds the counts must be unchanged. The back events then resume both picture and
// sound.
TEST_P(WindowBackground, DrawsNothingWaitsForEventsAndStaysSilentUntilBack) {
    REQUIRE_GL(gl);
    gl.step(2);
    ASSERT_TRUE(hum().isPlaying());
    const auto shown = window().framesShown();
    // Noted before the leave events, so the step that reads them must not count as a frame either.
    const auto frames = gl.runtime().clock().frameCount();

    for (auto [type, event] : GetParam().leave) push(type, event);
    gl.step();
    ASSERT_TRUE(gl.runtime().paused());
    for (int i = 0; i < 30; ++i) {
        gl.step();
        // The result is true although no event is sent here: it tells that the window did the
        // waiting, not that something arrived.
        EXPECT_TRUE(gl.runtime().waitForEvents(0.001)) << "the window sleeps in its event wait";
    }
    EXPECT_EQ(window().framesShown(), shown) << "nothing drawn in the background";
    EXPECT_EQ(window().eventWaits(), 30u);
    EXPECT_EQ(gl.runtime().clock().frameCount(), frames);
    EXPECT_FALSE(hum().isPlaying());

    for (auto [type, event] : GetParam().back) push(type, event);
    gl.step(2);
    EXPECT_FALSE(gl.runtime().paused());
    // Two steps give two frames, so the step that reads the return events already draws.
    EXPECT_EQ(window().framesShown(), shown + 2);
    EXPECT_TRUE(hum().isPlaying());
}

// Losing focus and being out of sight are separate reasons to pause, and both must be lifted. That
// is why the third case, which gets its focus back while minimised, has to stay paused until the
// restore event.
INSTANTIATE_TEST_SUITE_P(
    Window, WindowBackground,
    testing::Values(
        Background{"focus lost",
                   {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}},
                   {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}}},
        Background{
            "minimised",
            {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}},
            {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}}},
        Background{
            "minimised, focus back first",  // still out of sight until restored
            {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED}},
            {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED}}},
        Background{"hidden",
                   {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN}},
                   {{SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN}}},
        Background{
            "app in the background", {{SDL_APP_WILLENTERBACKGROUND, 0}}, {{SDL_APP_DIDENTERFOREGROUND, 0}}}));

TEST_F(WindowEvents, APausedWindowRedrawsOnlyWhenItsPictureIsLost) {
    REQUIRE_GL(gl);
    gl.step();
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    gl.step();
    const auto shown = window().framesShown();
    // The exposed event asks for the picture again. Five steps follow but one frame is expected,
    // so the request is used up by the first redraw and does not resume the game.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED);
    gl.step(5);
    EXPECT_EQ(window().framesShown(), shown + 1);
    EXPECT_TRUE(gl.runtime().paused());
}

TEST_F(WindowEvents, TheBackgroundWaitEndsOnAnEventAndLeavesItForTheFrame) {
    REQUIRE_GL(gl);
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    gl.step();
    // The event comes from a second thread because this one is blocked in the wait. The limit of
    // 30.0 is far longer than the 20 ms delay, so the event should be what ends it.
    std::thread later([this] {
        SDL_Delay(20);
        push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    EXPECT_TRUE(gl.runtime().waitForEvents(30.0));
    // Joined before the step, so that the event is certainly queued and the thread is done with
    // the fixture.
    later.join();
    gl.step();
    EXPECT_FALSE(gl.runtime().paused()) << "the event that ended the wait still reached the frame";

    SceneTestContext headless;
    EXPECT_FALSE(headless.runtime().waitForEvents(30.0)) << "nothing to wait on: the loop paces itself";
}

TEST_F(WindowEvents, TheDrawnSizeIsReadBackAfterEveryModeChange) {
    REQUIRE_GL(gl);
    // Asks for the size of the surface that exists, not the size SDL reports for the window; the
    // two can differ after a mode change.
    auto surface = [] {
        std::pair<int, int> s{0, 0};
        EXPECT_TRUE(currentDrawableSize(s.first, s.second));
        return s;
    };
    auto drawn = [this] { return std::pair<int, int>{display().width, display().height}; };
    gl.step();
    EXPECT_EQ(drawn(), (std::pair<int, int>{320, 180}));

    // F11: SDL says the window now covers the display; the offscreen surface, like an X window
    // without a window manager, keeps its size.
    pushKey(SDLK_F11);
    gl.step();
    ASSERT_TRUE(window().fullscreen());
    EXPECT_EQ(drawn(), surface());
    EXPECT_EQ(gl.capture().width, surface().first) << "the frame is drawn at the size that exists";
    // While fullscreen, the placement still holds the windowed size, which is the size to go back
    // to.
    EXPECT_EQ(window().placement(), (WindowPlacement{320, 180, true}));

    pushKey(SDLK_F11);
    gl.step();
    ASSERT_FALSE(window().fullscreen());
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window().sdlWindow()), &w, &h);
    EXPECT_EQ(std::make_pair(w, h), (std::pair<int, int>{320, 180})) << "the size before fullscreen is back";
    EXPECT_EQ(drawn(), surface());
    EXPECT_EQ(window().placement(), (WindowPlacement{320, 180, false}));

    // A resize SDL reports but the surface never followed.
    SDL_SetWindowSize(static_cast<SDL_Window*>(window().sdlWindow()), 640, 360);
    gl.step();
    // Compared with the surface and not with 640 x 360, as the surface need not follow the resize.
    EXPECT_EQ(drawn(), surface());
}

TEST_F(WindowEvents, FramesInFlightStayBounded) {
    REQUIRE_GL(gl);
    // Enough steps to go past the limit, so equality shows both that new frames get fences and
    // that old fences are let go.
    gl.step(12);
    EXPECT_EQ(window().framesShown(), 12u);
    EXPECT_EQ(window().frameFences().pending(), FrameFences::kDefaultFramesInFlight)
        << "a fence for each of the last frames, none for the older ones";
}
