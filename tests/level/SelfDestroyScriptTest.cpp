/*
 * Checks that a SelfDestroyScript removes its object after three seconds of simulation time, and
 * that frozen time does not count.
 */
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(SelfDestroyScript, RemovesItsObjectThreeSecondsAfterItAppears) {
    SceneTestContext ctx;
    ctx.loadJson(
        R"({"objects": [{"id": "spark", "name": "Spark", "components": [{"type": "SelfDestroyScript"}]}]})");
    ctx.stepSeconds(2.9f);
    EXPECT_NE(ctx.object("Spark"), nullptr);
    ctx.runtime().clock().setTimeScale(0);
    ctx.stepSeconds(1);
    EXPECT_NE(ctx.object("Spark"), nullptr) << "the delay runs on simulation time";
    ctx.runtime().clock().setTimeScale(1);
    // 2.9 + 0.2 = 3.1 passes the mark; the frozen second adds nothing.
    ctx.stepSeconds(0.2f);
    EXPECT_EQ(ctx.object("Spark"), nullptr);
}
