/*
 * Plays the launcher's scenes by touch and back key and checks which scene is loaded and whether
 * the program was asked to quit. Taps go to fixed screen points, so the constants below have to
 * match the layout of the Boot scene. Back leads from a test scene to Boot, and on Boot it opens a
 * dialog whose Yes is what requests the quit.
 */
#include "game/SceneLauncher.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// The key stays down for a whole frame and is released in the next, so one call spans two frames
// and possibly a scene change.
void press(SceneTestContext& ctx, KeyCode key) {
    auto& input = *ctx.runtime().system<InputSystem>();
    input.scriptKey(key, true);
    ctx.step();
    input.scriptKey(key, false);
    ctx.step();
}

// A tap at a point of a 1920 x 1080 screen, in reference units from the bottom left.
void tap(SceneTestContext& ctx, Vec2 at) {
    // The release is followed by two frames before the caller looks at the result.
    auto& input = *ctx.runtime().system<InputSystem>();
    input.scriptTouchDown(0, at);
    ctx.step();
    input.scriptTouchUp(0, at);
    ctx.step(2);
}

// The boot screen's buttons and dialog, from the top of a 1920 x 1080 screen (y up).
constexpr Vec2 kShowcaseButton{960, 1080 - 280 - 170};
// Works out at y = 526, which is 104 below the showcase button at 630.
constexpr Vec2 kQuitButton{960, 1080 - 280 - 170 - 104};
// The answers lie 70 below the screen's centre, at (820, 470) for Yes and (1100, 470) for No.
constexpr Vec2 kYes{960 - 140, 540 - 70};
constexpr Vec2 kNo{960 + 140, 540 - 70};

// A scene that has no such dialog counts as not showing it.
bool dialogShown(SceneTestContext& ctx) {
    const GameObject* dialog = ctx.object("QuitDialog");
    return dialog && dialog->activeInHierarchy();
}

}  // namespace

TEST(SceneLauncher, TheBootScreensButtonsOpenScenesAndAWrongTargetIsReported) {
    SceneTestContext ctx;
    ctx.load("Boot");
    ctx.step();
    tap(ctx, kShowcaseButton);
    EXPECT_EQ(ctx.scene().name(), "Showcase");

    ctx.load("Boot");
    ctx.step();
    // Capturing starts after the load, so the single error expected below comes from Open.
    LogCapture log;
    ctx.find<SceneLauncher>()->Open("NoSuchScene");
    ctx.step();
    EXPECT_EQ(ctx.scene().name(), "Boot");
    EXPECT_FALSE(ctx.runtime().quitRequested()) << "a wrong button target is reported, not fatal";
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST(BackNavigation, EveryTestSceneGoesBackToBoot) {
    for (const char* scene : {"RideTest", "Showcase", "UiShowcase"}) {
        SCOPED_TRACE(scene);
        SceneTestContext ctx;
        ctx.load(scene);
        ctx.step(3);
        press(ctx, KeyCode::Escape);
        EXPECT_EQ(ctx.scene().name(), "Boot");
        EXPECT_FALSE(ctx.runtime().quitRequested());
        // The Escape press that left the test scene must not be taken by Boot as a second one,
        // which would open its dialog.
        EXPECT_FALSE(dialogShown(ctx)) << "arriving on Boot asks nothing";
    }
}

TEST(BackNavigation, BootAsksBeforeQuitting) {
    struct Case {
        const char* what;
        bool byButton;  // the Quit button instead of the back key opens the dialog
        enum { EscapeAgain, No, Yes } answer;
        bool quits;
    };
    const Case cases[] = {
        {"back, back again", false, Case::EscapeAgain, false},
        {"back, No", false, Case::No, false},
        {"back, Yes", false, Case::Yes, true},
        {"Quit button, No", true, Case::No, false},
        {"Quit button, Yes", true, Case::Yes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh context for each case, so that a quit requested in one cannot carry over into
        // the next.
        SceneTestContext ctx;
        ctx.load("Boot");
        ctx.step();
        ASSERT_FALSE(dialogShown(ctx));
        if (c.byButton)
            tap(ctx, kQuitButton);
        else
            press(ctx, KeyCode::Escape);
        ASSERT_TRUE(dialogShown(ctx));
        EXPECT_FALSE(ctx.runtime().quitRequested()) << "asked first";
        // While it asks, the buttons under it do nothing.
        tap(ctx, kShowcaseButton);
        EXPECT_EQ(ctx.scene().name(), "Boot");
        // A second Escape answers like No: the dialog closes and nothing quits.
        if (c.answer == Case::EscapeAgain) press(ctx, KeyCode::Escape);
        if (c.answer == Case::No) tap(ctx, kNo);
        if (c.answer == Case::Yes) tap(ctx, kYes);
        EXPECT_EQ(ctx.runtime().quitRequested(), c.quits);
        if (c.quits) {
            EXPECT_EQ(ctx.runtime().exitCode(), 0);
        } else {
            EXPECT_FALSE(dialogShown(ctx));
            // The same tap that did nothing under the dialog now has to open the scene, which
            // shows that the dialog no longer blocks input.
            tap(ctx, kShowcaseButton);  // and the screen works again
            EXPECT_EQ(ctx.scene().name(), "Showcase");
        }
    }
}
