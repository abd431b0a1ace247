/*
 * Drives scripted fingers over a small scene and checks which widget each one presses, holds and
 * releases. The scene's event bindings call a recorder, so calls() lists the handler calls in
 * order, as text such as "down brake", while pressedBy() tells what a finger holds now. Fingers
 * act through down(), move() and up(), whose effect is checked straight after. Where two must act
 * in one frame, the touches are scripted on the input and followed by a single step.
 */
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

// Two held controls (bottom left and bottom right, 200 units square) and a button in the middle.
const char* kControls = R"({"objects": [
  {"id": "rec", "name": "Recorder", "components": [{"type": "UiCallRecorder"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "brake", "name": "Brake", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [50, 50], "sizeDelta": [200, 200]},
      {"type": "Image", "color": [1, 0, 0, 1]},
      {"type": "EventTrigger", "triggers": [
        {"eventID": "PointerDown", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Down", "arg": "brake"}]},
        {"eventID": "PointerUp", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Up", "arg": "brake"}]}]}]},
    {"id": "throttle", "name": "Throttle", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
       "anchoredPosition": [-50, 50], "sizeDelta": [200, 200]},
      {"type": "Image", "color": [0, 1, 0, 1]},
      {"type": "EventTrigger", "triggers": [
        {"eventID": "PointerDown", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Down", "arg": "throttle"}]},
        {"eventID": "PointerUp", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Up", "arg": "throttle"}]}]}]},
    {"id": "ok", "name": "Ok", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image", "sprite": "builtin:rounded"},
      {"type": "Button", "onClick": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Clicked", "arg": "ok"}]}],
     "children": [
      {"id": "label", "name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "OK", "raycastTarget": false}]}]}
  ]}
]})";

// Centres of the three controls in screen pixels, y upwards. The brake spans 50 to 250 on both
// axes, the throttle 1670 to 1870 across at the same height, and the button sits in the middle of
// 1920 x 1080.
const Vec2 kBrake{150, 150}, kThrottle{1770, 150}, kOk{960, 540};

}  // namespace

TEST(PointerDispatch, TwoFingersHoldTwoControlsIndependently) {
    UiTestScene s;
    s.load(kControls);
    s.down(0, kThrottle);
    s.down(1, kBrake);
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"down throttle", "down brake"}));
    EXPECT_EQ(s.ui.pressedBy(0), s.ctx.object("Throttle"));
    EXPECT_EQ(s.ui.pressedBy(1), s.ctx.object("Brake"));

    s.move(0, kThrottle + Vec2(20, 10));  // moving within the control keeps it held
    s.up(0, kThrottle + Vec2(20, 10));
    EXPECT_EQ(s.calls().back(), "up throttle");
    EXPECT_EQ(s.ui.pressedBy(1), s.ctx.object("Brake")) << "the other finger still holds the brake";

    // Both go down in the same frame and come up in the same frame.
    s.calls().clear();
    // Finger 1 has held the brake since the start, so this release is the first entry in the
    // cleared list. The fingers then swap controls.
    s.up(1, kBrake);
    s.input.scriptTouchDown(0, kBrake);
    s.input.scriptTouchDown(1, kThrottle);
    s.ctx.step();
    // Lifted in the opposite order to the press. The expected list has the throttle's release
    // first, so the calls follow the scripted order and not the finger numbers.
    s.input.scriptTouchUp(1, kThrottle);
    s.input.scriptTouchUp(0, kBrake);
    s.ctx.step();
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"up brake", "down brake", "down throttle", "up throttle",
                                                   "up brake"}));
}

TEST(PointerDispatch, DraggingOffAControlReleasesIt) {
    UiTestScene s;
    s.load(kControls);
    s.down(0, kBrake);
    // x = 600 is past the brake's right edge at 250 and over no other control. The release comes
    // with this move, before the finger lifts.
    s.move(0, {600, 150});
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"down brake", "up brake"}));
    EXPECT_EQ(s.ui.pressedBy(0), nullptr);
    s.move(0, kBrake);  // coming back does not press it again
    // Lifting adds no second "up": the one "down" already has its release.
    s.up(0, kBrake);
    EXPECT_EQ(s.calls().size(), 2u);
}

TEST(PointerDispatch, ButtonClicksOnReleaseOverItAndShowsItsLooks) {
    UiTestScene s;
    s.load(kControls);
    auto* button = s.ctx.object("Ok")->getComponent<Button>();
    auto* image = s.ctx.object("Ok")->getComponent<Image>();
    ASSERT_TRUE(button && image);

    s.down(0, kOk);  // the label above it does not take pointers
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->drawColor(), button->pressedColor);
    s.up(0, kOk);
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"click ok"}));
    EXPECT_EQ(image->drawColor(), button->normalColor);

    s.down(0, kOk);
    // The button spans 810 to 1110 across, so x = 1360 is off it.
    s.move(0, kOk + Vec2(400, 0));
    EXPECT_FALSE(button->isPressed()) << "sliding off releases the button";
    s.up(0, kOk + Vec2(400, 0));
    EXPECT_EQ(s.calls().size(), 1u) << "no click";

    // A disabled button gives no click, so the count stays at the one from the first press.
    button->setInteractable(false);
    s.down(0, kOk);
    s.up(0, kOk);
    EXPECT_EQ(s.calls().size(), 1u);
    EXPECT_EQ(image->drawColor(), button->disabledColor);
}

TEST(PointerDispatch, HidingAHeldWidgetReleasesIt) {
    UiTestScene s;
    s.load(kControls);
    s.down(0, kThrottle);
    s.ctx.object("Throttle")->setActive(false);
    // No touch event is sent here: by the end of this step the hidden widget must have had its
    // release.
    s.ctx.step();
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"down throttle", "up throttle"}));
    EXPECT_EQ(s.ui.pressedBy(0), nullptr);
    s.down(1, kThrottle);  // hidden widgets take no pointers
    EXPECT_EQ(s.calls().size(), 2u);
    s.ctx.object("Throttle")->setActive(true);
    // Fingers 0 and 1 were not lifted, so a third one presses the widget now that it shows again.
    s.down(2, kThrottle);
    EXPECT_EQ(s.calls().back(), "down throttle");
}

TEST(PointerDispatch, DestroyedTargetsGiveAnErrorLineNotACrash) {
    UiTestScene s;
    s.load(kControls);
    // Capturing starts before anything is destroyed, so the error line from the presses below is
    // caught.
    LogCapture log;
    s.ctx.scene().destroy(s.ctx.object("Recorder"));
    s.ctx.step();
    s.down(0, kOk);
    s.up(0, kOk);
    // Finger 1 stays down through the button checks that follow; the last part destroys the brake
    // under it.
    s.down(1, kBrake);
    EXPECT_TRUE(s.calls().empty());
    EXPECT_TRUE(log.contains("no live target")) << "a binding to a destroyed object says so";

    // A button whose look graphic was destroyed still works.
    auto* ok = s.ctx.object("Ok")->getComponent<Button>();
    // Points the button's look at the throttle's image, whose object is then destroyed, so the
    // press below must change the button's state with no live graphic to tint.
    ok->targetGraphic = Ref<Graphic>::of(s.ctx.object("Throttle")->getComponent<Image>());
    s.ctx.scene().destroy(s.ctx.object("Throttle"));
    s.ctx.step();
    s.down(2, kOk);
    EXPECT_TRUE(ok->isPressed());
    s.up(2, kOk);

    // The held widget itself destroyed while the finger is down.
    s.ctx.scene().destroy(s.ctx.object("Brake"));
    s.ctx.step();
    // The finger goes on moving and lifts with its widget gone, and must end up holding nothing.
    s.move(1, kBrake + Vec2(5, 5));
    s.up(1, kBrake);
    EXPECT_EQ(s.ui.pressedBy(1), nullptr);
}

TEST(PointerDispatch, CodeListenersGetTheFingerPositionWhileDragging) {
    UiTestScene s;
    s.load(kControls);
    auto* trigger = s.ctx.object("Brake")->getComponent<EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    // Drops the down and up bindings that came with the scene. Only the code listeners remain, so
    // calls() must stay empty.
    trigger->clearEntries();
    std::vector<std::pair<PointerEventType, Vec2>> seen;
    // t is captured by value because the loop variable is gone by the time a listener runs; seen
    // is captured by reference so that the three listeners append to one list.
    for (PointerEventType t :
         {PointerEventType::PointerDown, PointerEventType::Drag, PointerEventType::PointerUp})
        trigger->addListener(t, [&seen, t](const PointerEventData& d) { seen.emplace_back(t, d.position); });
    s.down(0, kBrake);
    // Far outside the brake, yet this brings a Drag and no PointerUp. With only down and up
    // entries, as in the test that drags off a control, leaving the area releases it.
    s.move(0, {900, 700});  // a widget that follows drags keeps its finger off its area
    s.up(0, {900, 700});
    // One entry for each of the three calls above, and a guard for the indexing below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].first, PointerEventType::Drag);
    EXPECT_EQ(seen[1].second, Vec2(900, 700));
    EXPECT_EQ(seen[2].first, PointerEventType::PointerUp);
    EXPECT_TRUE(s.calls().empty()) << "the scene's entries were replaced";
}
