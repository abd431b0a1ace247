/*
 * Drives key presses through scripted input and checks which on-screen button each one clicks. A
 * KeyButtons component goes through its list in order and clicks the first button that is both
 * shown and interactable; the clicked button's handler opens or closes a panel through
 * PanelOpener. Opening the panel sets the clock's time scale to 0 and closing it restores 1, so
 * the checks watch the panel and the clock together.
 */
#include "game/KeyButtons.h"
#include "game/PanelOpener.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// Holds the key for one frame and releases it in the next, so that two calls in a row count as two
// separate presses.
void press(SceneTestContext& ctx, KeyCode key) {
    auto& input = *ctx.runtime().system<InputSystem>();
    input.scriptKey(key, true);
    ctx.step();
    input.scriptKey(key, false);
    ctx.step();
}

// A pause button on the screen and a panel whose close button the back key must reach first once the
// panel is open; a disabled "Help" button listed ahead of both is passed over.
constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "help", "name": "Help", "components": [
      {"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "interactable": false,
       "onClick": [{"object": "#other", "component": "PanelOpener", "handler": "Open"}]}]},
    {"id": "pauseButton", "name": "PauseButton", "components": [
      {"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "onClick": [{"object": "#panel", "component": "PanelOpener", "handler": "Open"}]}]},
    {"id": "panel", "name": "Panel", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "PanelOpener", "panel": "#panel"}], "children": [
      {"id": "close", "name": "Close", "components": [
        {"type": "RectTransform"}, {"type": "Image"},
        {"type": "Button", "onClick": [{"object": "#panel", "component": "PanelOpener", "handler": "Close"}]}]}]},
    {"id": "other", "name": "Other", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "PanelOpener", "panel": "#other", "pauses": false}]}]},
  {"id": "keys", "name": "Keys", "components": [
    {"type": "KeyButtons", "buttons": ["#help", "#close", "#pauseButton"]},
    {"type": "KeyButtons", "key": "return", "buttons": ["#close"]}]}
]})";

}  // namespace

TEST(KeyButtons, TheBackKeyPressesTheInnermostButtonShownAndAPanelPausesWhileOpen) {
    SceneTestContext ctx;
    ctx.loadJson(kScene);
    ctx.step();
    GameObject* panel = ctx.object("Panel");
    ASSERT_NE(panel, nullptr);

    // The list for Return holds just the close button, which sits inside the inactive panel.
    press(ctx, KeyCode::Return);
    EXPECT_FALSE(panel->activeSelf()) << "a key whose buttons are all hidden does nothing";

    // The list for Escape is help, close, pauseButton: the first cannot be pressed and the second
    // is hidden, so the third is clicked.
    press(ctx, KeyCode::Escape);
    EXPECT_TRUE(panel->activeSelf()) << "the pause button, the only one shown";
    EXPECT_EQ(ctx.runtime().clock().timeScale(), 0.0f);
    EXPECT_FALSE(ctx.object("Other")->activeSelf()) << "a button that cannot be pressed is passed over";

    // Close and pauseButton are both on screen now, and the earlier place in the list decides. The
    // press also has to work while the time scale is 0.
    press(ctx, KeyCode::Escape);
    EXPECT_FALSE(panel->activeSelf()) << "the panel's close button comes first, not the pause button again";
    EXPECT_EQ(ctx.runtime().clock().timeScale(), 1.0f);

    // Escape opens the panel again and Return, through the second KeyButtons, closes it.
    press(ctx, KeyCode::Escape);
    press(ctx, KeyCode::Return);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(ctx.runtime().clock().timeScale(), 1.0f);

    // Closing what is closed or opening what is open leaves the simulation's time alone.
    ctx.runtime().clock().setTimeScale(0.5f);
    // Both panels are closed here, whichever opener is found. The scale of 0.5 is neither the
    // paused 0 nor the running 1, so a Close that wrote the clock would be noticed.
    ctx.find<PanelOpener>()->Close();
    EXPECT_EQ(ctx.runtime().clock().timeScale(), 0.5f);
}
