/*
 * Checks the JSON that stateDump builds from a scene and from the game-wide Constant fields. A
 * test loads a scene from JSON, may set some Constant fields, then takes the dump and compares its
 * entries by key. One scene has a gameplay screen and a results controller, the other has neither.
 * The Constant fields are static and outlive a scene, so the fixture resets them around each test.
 */
#include "level/StateDump.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// Restoring before a test covers values left by other tests in the same program; restoring after
// it keeps the values set here from reaching them.
class StateDump : public ::testing::Test {
protected:
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
};

// A screen with its battery bar, timer and a few panels, some shown; a results controller whose fail
// panel is the screen's too (named once in the dump).
constexpr const char* kScreen = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "bar", "name": "Battery", "components": [{"type": "RectTransform"}, {"type": "Image", "fillAmount": 0.4}]},
    {"id": "timer", "name": "Timer", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "01:05"}]},
    {"id": "pause", "name": "PausePanel", "components": [{"type": "RectTransform"}]},
    {"id": "revive", "name": "RevivePanel", "active": false, "components": [{"type": "RectTransform"}]},
    {"id": "fail", "name": "FailPanel", "components": [{"type": "RectTransform"}]},
    {"id": "success", "name": "SuccessPanel", "active": false, "components": [{"type": "RectTransform"}]},
    {"id": "objectives", "name": "Objectives", "active": false, "children": [
      {"id": "objective0", "name": "Objective0", "components": [{"type": "RectTransform"}]}]},
    {"id": "objective1", "name": "Objective1", "components": [{"type": "RectTransform"}]}
  ]},
  {"id": "screen", "name": "GamePlayUI", "components": [{"type": "GamePlayUIController",
    "healthh": "#bar", "TimerText": "#timer", "PausePanel": "#pause", "RevivePanel": "#revive",
    "LevelFailPanel": "#fail", "Objectives": ["#objective0", "#objective1"], "TimeLeft": 65.5}]},
  {"id": "results", "name": "GameController", "components": [{"type": "GameController",
    "SuccessPanel": "#success", "FailPanel": "#fail"}]}
]})";

// The panel list is compared as an ordered array, so the order PausePanel, FailPanel, Objective1
// is part of what is pinned, along with FailPanel appearing once.
TEST_F(StateDump, HoldsEveryGameWideFieldTheScreensMetersAndTheShownPanels) {
    SceneTestContext ctx;
    ctx.loadJson(kScreen);
    // Set after the load and with no frame stepped before the dump, so nothing the scene does at
    // start-up can overwrite them.
    Constant::levelControllerVar = 7;
    Constant::bikeIndex = 3;
    Constant::ControlModeDecider = 2;
    Constant::SuccessandFail = false;
    Constant::timeIncrease = 105;
    const nlohmann::json d = stateDump(ctx.scene());

    const nlohmann::json& c = d.at("Constant");
    // Fails when a field is added to the dump or dropped from it. Five fields are checked by value
    // and fifteen by presence below, so the other seven are guarded by this count alone.
    EXPECT_EQ(c.size(), 27u) << c.dump();
    EXPECT_EQ(c.at("levelControllerVar"), 7);
    EXPECT_EQ(c.at("bikeIndex"), 3);
    EXPECT_EQ(c.at("ControlModeDecider"), 2);
    EXPECT_EQ(c.at("SuccessandFail"), false);
    // Compared as float because a float such as 0.4 widened to the double that JSON holds is no
    // longer equal to the double 0.4.
    EXPECT_FLOAT_EQ(c.at("timeIncrease").get<float>(), 105);
    for (const char* field : {"time", "time1", "touch", "Charging", "Steer", "Accel", "Simple", "ModeDecider",
                              "MuteManager", "health", "timelefttt", "gdrp", "exit", "coins", "collision"})
        EXPECT_TRUE(c.contains(field)) << field;

    EXPECT_FLOAT_EQ(d.at("TimeLeft").get<float>(), 65.5f);
    // Comes from the fillAmount of the image that the controller's "healthh" field refers to.
    EXPECT_FLOAT_EQ(d.at("battery").get<float>(), 0.4f);
    EXPECT_EQ(d.at("timerText"), "01:05");
    // Shown means active in the hierarchy: Objective0 is switched on itself but sits under a hidden group.
    EXPECT_EQ(d.at("shownPanels"), nlohmann::json({"PausePanel", "FailPanel", "Objective1"}));
    EXPECT_TRUE(d.at("menu").is_null()) << "no menu in the scene";
}

// at() throws on a missing key, so these checks require the entries to be present and null, not
// left out. A reader of the dump can thus look up the same keys whatever the scene holds.
TEST_F(StateDump, WithoutAGameplayScreenItsEntriesAreNull) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [{"id": "a", "name": "A"}]})");
    const nlohmann::json d = stateDump(ctx.scene());
    EXPECT_TRUE(d.at("TimeLeft").is_null());
    EXPECT_TRUE(d.at("battery").is_null());
    EXPECT_TRUE(d.at("timerText").is_null());
    // empty() is true for an empty array and for null alike.
    EXPECT_TRUE(d.at("shownPanels").empty());
    // The Constant part does not depend on the scene; 0 is the restored initial value.
    EXPECT_EQ(d.at("Constant").at("levelControllerVar"), 0);
}

}  // namespace
