#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {
struct ConstantFixture : testing::Test {
    SceneTestContext ctx;
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
};
} // namespace

TEST_F(ConstantFixture, StarsKeepTheBestFinishAndAThreeIsFinal) {
    struct Case {
        std::vector<int> finishes;
        int stored;
    };
    const Case cases[] = {
        {{}, 0},         {{1}, 1},       {{3, 1}, 3},    {{2, 1}, 2},
        {{1, 2}, 2},     {{2, 3, 1}, 3}, {{0}, 0},       {{3, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.finishes));
        ctx.prefs().deleteAll();
        for (int stars : c.finishes) Constant::SetStars(4, stars);
        EXPECT_EQ(Constant::getStars(4), c.stored);
        EXPECT_EQ(ctx.prefs().getInt("Stars4", 0), c.stored);
    }
    ctx.prefs().setInt("Stars-1", 2);
    EXPECT_EQ(Constant::getStars(-1), 2) << "the key carries the decimal index, minus sign included";
    EXPECT_EQ(Constant::getStars(10), 0);
}

TEST_F(ConstantFixture, ResetRestoresThePerAttemptFlagsAndLeavesTheMenuChoices) {
    Constant::gdrp = false;
    Constant::SuccessandFail = false;
    Constant::col = false;
    Constant::health = 0.25f;
    Constant::Charging = false;
    Constant::collision = 7;
    Constant::time1 = true;
    Constant::time = false;
    Constant::MuteManager = false;
    Constant::exit = false;
    Constant::Repair = false;
    Constant::Traffic_Decider = true;
    Constant::bikeIndex = 3;
    Constant::levelControllerVar = 6;
    Constant::ControlModeDecider = 2;
    Constant::ModeDecider = true;
    Constant::touch = true;
    Constant::timeIncrease = 70;

    // A Constant component resets at its start-up, as every load of the gameplay scene does.
    ctx.loadJson(R"({"objects": [{"id": "state", "components": [{"type": "Constant"}]}]})");
    EXPECT_FALSE(Constant::MuteManager) << "not before start-up";
    ctx.step();
    EXPECT_TRUE(Constant::gdrp);
    EXPECT_TRUE(Constant::SuccessandFail);
    EXPECT_TRUE(Constant::col);
    EXPECT_FLOAT_EQ(Constant::health, 1.0f);
    EXPECT_TRUE(Constant::Charging);
    EXPECT_EQ(Constant::collision, 1);
    EXPECT_FALSE(Constant::time1);
    EXPECT_TRUE(Constant::time);
    EXPECT_TRUE(Constant::MuteManager) << "muting in the menu is undone by the gameplay scene's start";
    EXPECT_TRUE(Constant::exit);
    EXPECT_TRUE(Constant::Repair);
    EXPECT_FALSE(Constant::Traffic_Decider);
    // Restarting keeps the choices made in the menus.
    EXPECT_EQ(Constant::bikeIndex, 3);
    EXPECT_EQ(Constant::levelControllerVar, 6);
    EXPECT_EQ(Constant::ControlModeDecider, 2);
    EXPECT_TRUE(Constant::ModeDecider);
    EXPECT_TRUE(Constant::touch);
    EXPECT_FLOAT_EQ(Constant::timeIncrease, 70);
}
