#include "game/SceneLauncher.h"
#include "platform/input/InputSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(SceneLauncher, TheBootScreensButtonsOpenScenesAndEscapeQuits) {
    SceneTestContext ctx;
    ctx.load("Boot");
    ctx.step();
    auto& input = *ctx.runtime().system<InputSystem>();
    // The Showcase button sits 90 reference pixels below the middle of a 1920 x 1080 screen (y up).
    const Vec2 showcase{960, 540 - 90};
    input.scriptTouchDown(0, showcase);
    ctx.step();
    input.scriptTouchUp(0, showcase);
    ctx.step(2);
    EXPECT_EQ(ctx.scene().name(), "Showcase");

    ctx.load("Boot");
    ctx.step();
    LogCapture log;
    ctx.find<SceneLauncher>()->Open("NoSuchScene");
    ctx.step();
    EXPECT_FALSE(ctx.runtime().quitRequested()) << "a wrong button target is reported, not fatal";
    EXPECT_EQ(log.errors().size(), 1u);
    input.scriptKey(KeyCode::Escape, true);
    ctx.step();
    EXPECT_TRUE(ctx.runtime().quitRequested());
    EXPECT_EQ(ctx.runtime().exitCode(), 0);
}
