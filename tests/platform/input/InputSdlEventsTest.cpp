// The device path: SDL events as the window's pump hands them over.
#include "platform/input/InputSystem.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace {

// Sets just the key code and the repeat flag; the scancode and modifiers stay zero.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL_Event is a union, so the member that matches the type has to be filled: motion for moves,
// button for presses and releases. A which of SDL_TOUCH_MOUSEID marks a mouse event that SDL
// derived from a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y running down. The shared
// touchId puts the fingers on one device.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The context is declared first because the two references below are initialised from its runtime.
struct SdlInput : ::testing::Test {
    SceneTestContext ctx;
    InputSystem& input = *ctx.runtime().system<InputSystem>();
    Display& display = *ctx.runtime().system<Display>();
    void SetUp() override { ctx.loadJson(std::string(R"({"objects": []})")); }
    // One frame in which the window delivers `events`.
    void frame(std::initializer_list<SDL_Event> events) {
        // Starting the frame comes before the events, so that what they set is still there for the
        // checks after the call. The context itself is not stepped.
        input.beginFrame();
        for (const SDL_Event& e : events) input.handleSdlEvent(e);
    }
};

}  // namespace

TEST_F(SdlInput, KeysIgnoreRepeatsAndAndroidBackIsEscape) {
    frame({key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYDOWN, SDLK_AC_BACK)});
    EXPECT_TRUE(input.getKeyDown(KeyCode::A));
    EXPECT_TRUE(input.backPressed());
    // No key-up came in between, so the key still counts as held while its press belongs to the
    // previous frame.
    frame({key(SDL_KEYDOWN, SDLK_a, 1)});
    EXPECT_FALSE(input.getKeyDown(KeyCode::A)) << "a repeat is not a new press";
    EXPECT_TRUE(input.getKey(KeyCode::A));
    frame({key(SDL_KEYUP, SDLK_a)});
    EXPECT_TRUE(input.getKeyUp(KeyCode::A));
}

TEST_F(SdlInput, MouseIsOneFingerInScreenPixels) {
    display.width = 2000;
    display.height = 1000;
    display.pixelRatio = 2;  // window points to drawable pixels
    frame({mouse(SDL_MOUSEBUTTONDOWN, 100, 50)});
    ASSERT_EQ(input.touchCount(), 1);
    // The point (100, 50) doubles to (200, 100) in pixels, and flipping y in a height of 1000
    // gives 900.
    EXPECT_EQ(input.touches()[0].position, Vec2(200, 900)) << "y up from the bottom";
    // Both events fall in one frame: the touch shows the last phase, while the event list keeps
    // the move ahead of the release.
    frame({mouse(SDL_MOUSEMOTION, 110, 50), mouse(SDL_MOUSEBUTTONUP, 110, 50)});
    EXPECT_EQ(input.touches()[0].phase, Touch::Phase::Ended);
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    EXPECT_EQ(input.pointerEvents()[0].kind, PointerInput::Kind::Move);

    // Mouse events SDL makes up from touches are not a second finger.
    frame({mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(SdlInput, FingersGetSmallIdsAndNormalisedPositions) {
    display.width = 1000;
    display.height = 500;
    frame({finger(SDL_FINGERDOWN, 9001, 0.25f, 0.2f), finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].fingerId, 0);
    EXPECT_EQ(input.touches()[1].fingerId, 1);
    // x is 0.25 * 1000 = 250 and y is (1 - 0.2) * 500 = 400.
    EXPECT_EQ(input.touches()[0].position, Vec2(250, 400));
    frame({finger(SDL_FINGERUP, 9001, 0.25f, 0.2f)});
    // The release and the new press are in separate frames, so the ended touch has left the list.
    // Finger 42 moves up to index 0 and the newcomer follows with id 0, which shows that the index
    // and the id are different things.
    frame({finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[1].fingerId, 0) << "the freed id is taken again";
    frame({finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f)});
    EXPECT_TRUE(input.pointerEvents().empty()) << "motion of an unknown finger is dropped";
}
