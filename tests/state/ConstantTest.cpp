/*
 * Checks the static fields of Constant: their values at program start, what a Constant component
 * resets in a new scene, and the star ratings kept in the prefs. Because the fields are shared by
 * the whole test program, the fixture restores them around each test. constantFields turns them
 * into comparable text, and kAtFirstUse keeps a copy from before any test ran. A new field has to
 * be added to constantFields, to the documented table and to the values changed in the last test.
 */
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Every field as text, in declaration order.
std::vector<std::pair<std::string, std::string>> constantFields() {
    using C = Constant;
    // Takes its argument by value, so decltype(v) is plain bool for a flag and the comparison
    // holds. Numbers go through fmt, and the documented table relies on its short form, where a
    // float of one prints as 1.
    auto t = [](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            return std::string(v ? "true" : "false");
        else
            return fmt::format("{}", v);
    };
    return {{"bikeIndex", t(C::bikeIndex)},
            {"levelControllerVar", t(C::levelControllerVar)},
            {"time", t(C::time)},
            {"time1", t(C::time1)},
            {"timeIncrease", t(C::timeIncrease)},
            {"touch", t(C::touch)},
            {"collisionDetect", t(C::collisionDetect)},
            {"collision", t(C::collision)},
            {"StarHandler", t(C::StarHandler)},
            {"coins", t(C::coins)},
            {"exit", t(C::exit)},
            {"MuteManager", t(C::MuteManager)},
            {"Steer", t(C::Steer)},
            {"Accel", t(C::Accel)},
            {"Simple", t(C::Simple)},
            {"ModeDecider", t(C::ModeDecider)},
            {"ControlModeDecider", t(C::ControlModeDecider)},
            {"timelefttt", t(C::timelefttt)},
            {"health", t(C::health)},
            {"RemainHealth", t(C::RemainHealth)},
            {"col", t(C::col)},
            {"Charging", t(C::Charging)},
            {"Repair", t(C::Repair)},
            {"Traffic_Decider", t(C::Traffic_Decider)},
            {"Time_GamePlay_Decider", t(C::Time_GamePlay_Decider)},
            {"SuccessandFail", t(C::SuccessandFail)},
            {"gdrp", t(C::gdrp)}};
}

// Read while the test program starts, before any test touches a field: the static initialisers.
const auto kAtFirstUse = constantFields();

// Restores before as well as after: the first guards against values left by tests outside this
// fixture, the second keeps these tests from leaking into others. The context supplies the prefs
// that the star functions use.
struct ConstantFixture : testing::Test {
    SceneTestContext ctx;
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
};
} // namespace

// Plays each list of finishes in order against one index and expects the highest to remain. For
// {2, 3, 1} the stored value goes 2, 3, and then stays 3.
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
        // The prefs are shared by all cases. Without this the {0} case would still find the 3 left
        // by {2, 3, 1}.
        ctx.prefs().deleteAll();
        for (int stars : c.finishes) Constant::SetStars(4, stars);
        EXPECT_EQ(Constant::getStars(4), c.stored);
        // Read past the accessor, to pin the key as the prefix followed by the index, here 4.
        EXPECT_EQ(ctx.prefs().getInt("Stars4", 0), c.stored);
    }
    ctx.prefs().setInt("Stars-1", 2);
    EXPECT_EQ(Constant::getStars(-1), 2) << "the key carries the decimal index, minus sign included";
    // Nothing was stored for index 10, so an absent key reads as no stars.
    EXPECT_EQ(Constant::getStars(10), 0);
}

// Moves each checked field away from its initial value first, so a reset and a survival can be
// told apart. Twelve fields must return to their starting values and six must keep what was set
// here.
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
    // From here on come the values that must survive the reset.
    Constant::bikeIndex = 3;
    Constant::levelControllerVar = 6;
    Constant::ControlModeDecider = 2;
    Constant::ModeDecider = true;
    Constant::touch = true;
    Constant::timeIncrease = 70;

    // A Constant component resets at its start-up, as every load of the gameplay scene does.
    ctx.loadJson(R"({"objects": [{"id": "state", "components": [{"type": "Constant"}]}]})");
    EXPECT_FALSE(Constant::MuteManager) << "not before start-up";
    // Start-up runs in the step and not in the load, which is why MuteManager was still false just
    // above.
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

// Compares the program-start copy with a written-out table, then changes all the fields and checks
// that one restore brings the whole list back.
TEST_F(ConstantFixture, FirstUseValuesAreTheDocumentedOnesAndRestoringBringsEachBack) {
    // Compared as a vector, so both the spelling and the order must match constantFields.
    const std::vector<std::pair<std::string, std::string>> documented = {{"bikeIndex", "0"},
                                                                         {"levelControllerVar", "0"},
                                                                         {"time", "true"},
                                                                         {"time1", "false"},
                                                                         {"timeIncrease", "0"},
                                                                         {"touch", "false"},
                                                                         {"collisionDetect", "true"},
                                                                         {"collision", "1"},
                                                                         {"StarHandler", "0"},
                                                                         {"coins", "0"},
                                                                         {"exit", "true"},
                                                                         {"MuteManager", "true"},
                                                                         {"Steer", "false"},
                                                                         {"Accel", "false"},
                                                                         {"Simple", "false"},
                                                                         {"ModeDecider", "false"},
                                                                         {"ControlModeDecider", "0"},
                                                                         {"timelefttt", "0"},
                                                                         {"health", "1"},
                                                                         {"RemainHealth", "0"},
                                                                         {"col", "true"},
                                                                         {"Charging", "true"},
                                                                         {"Repair", "true"},
                                                                         {"Traffic_Decider", "false"},
                                                                         {"Time_GamePlay_Decider", "false"},
                                                                         {"SuccessandFail", "true"},
                                                                         {"gdrp", "true"}};
    EXPECT_EQ(kAtFirstUse, documented);

    using C = Constant;
    // The chained assignments keep integers and floats apart, because the value passes through
    // each field's type in turn and 7.5 would be cut to 7 by an integer. Neither 7 nor 7.5 is an
    // initial value, so a field that was not restored shows up.
    C::bikeIndex = C::levelControllerVar = C::collision = C::StarHandler = C::coins = C::ControlModeDecider =
        7;
    C::timeIncrease = C::timelefttt = C::health = C::RemainHealth = 7.5f;
    // Flipping works whatever the initial value is. A flag left out of this list would pass the
    // last comparison even if restoring forgot it.
    for (bool* flag : {&C::time, &C::time1, &C::touch, &C::collisionDetect, &C::exit, &C::MuteManager,
                       &C::Steer, &C::Accel, &C::Simple, &C::ModeDecider, &C::col, &C::Charging, &C::Repair,
                       &C::Traffic_Decider, &C::Time_GamePlay_Decider, &C::SuccessandFail, &C::gdrp})
        *flag = !*flag;
    Constant::restoreInitialValues();
    EXPECT_EQ(constantFields(), kAtFirstUse);
}
