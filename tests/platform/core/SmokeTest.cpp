/*
 * Loads the Boot scene, steps it ten times and expects its GameState object to exist.
 */
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(Smoke, BootSceneLoadsAndRuns) {
    SceneTestContext ctx;
    ctx.load("Boot");
    ctx.step(10);
    EXPECT_EQ(ctx.scene().name(), "Boot");
    EXPECT_NE(ctx.object("GameState"), nullptr);
}
