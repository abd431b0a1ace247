/*
 * Checks timed input scripts in two stages: the text parser alone, then a runner that plays the
 * parsed lines into a test scene. The parser tests hand text to parseInputScript and look at the
 * lines it returns or at the error string it fills. The runner tests parse first, move the script
 * into a runner, then call beforeFrame with the current time ahead of every scene step, so that
 * the input is in place when the frame runs. A recorder component in the scene's JSON collects the
 * handler calls, which shows whether a touch reached its widget.
 */
#include "level/ScriptedInput.h"
#include "level/ScriptedInputRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

using Action = ScriptLine::Action;

// Every row is parsed as a whole script of one line, so the fields a row does not use are checked
// too and must keep their defaults.
TEST(ScriptedInput, GoodLinesReadAsTheirActions) {
    struct Case {
        const char* line;
        Action action;
        float at;
        const char* widget;
        KeyCode key;
        // Rows for other actions hold 0 here and are compared with seconds, which must then stay
        // 0.
        float number;  // tilt, or the drag's seconds
    };
    // The rows also pin how a name ends: spaces belong to it, "Button#2" keeps its #, while a #
    // after a space starts a comment. A key name may be two words, as in "page up". A drag without
    // a fifth number has 0 seconds.
    const Case cases[] = {
        {"1.5 click ObjectiveOk0", Action::Click, 1.5f, "ObjectiveOk0", KeyCode::None, 0},
        {"0 press Throttle Button", Action::Press, 0, "Throttle Button", KeyCode::None, 0},
        {"  2 release Throttle Button   # let go", Action::Release, 2, "Throttle Button", KeyCode::None, 0},
        {"3 click Button#2", Action::Click, 3, "Button#2", KeyCode::None, 0},
        {"4 key down page up", Action::KeyDown, 4, "", KeyCode::PageUp, 0},
        {"4.25 key up w", Action::KeyUp, 4.25f, "", KeyCode::W, 0},
        {"5 tilt -0.4", Action::Tilt, 5, "", KeyCode::None, -0.4f},
        {"5 tilt 1", Action::Tilt, 5, "", KeyCode::None, 1},
        {"6 drag 100 200 400 200", Action::Drag, 6, "", KeyCode::None, 0},
        {"6 drag 100 200 400 200 0.75", Action::Drag, 6, "", KeyCode::None, 0.75f},
        {"7 wait SuccessHome", Action::Wait, 7, "SuccessHome", KeyCode::None, 0},
        {"7 wait Throttle Button 2.5", Action::Wait, 7, "Throttle Button", KeyCode::None, 0},
        {"7 wait Level 10", Action::Wait, 7, "Level", KeyCode::None, 0},  // a last number is the limit
        {"8 quit   # done", Action::Quit, 8, "", KeyCode::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        const std::optional<InputScript> s = parseInputScript(c.line, "s.txt", error);
        // Stops the test before s is dereferenced; the size check below guards lines[0] in the
        // same way.
        ASSERT_TRUE(s) << error;
        ASSERT_EQ(s->lines.size(), 1u);
        const ScriptLine& l = s->lines[0];
        EXPECT_EQ(l.action, c.action);
        EXPECT_FLOAT_EQ(l.at, c.at);
        EXPECT_EQ(l.widget, c.widget);
        EXPECT_EQ(l.key, c.key);
        // One column serves two fields. For "7 wait Throttle Button 2.5" the expected number is 0,
        // so the limit must not end up in seconds.
        EXPECT_FLOAT_EQ(c.action == Action::Tilt ? l.tilt : l.seconds, c.number);
        // Line numbers count from 1, as the error messages and log lines do.
        EXPECT_EQ(l.number, 1);
    }
}

// Every entry breaks one rule of the syntax and must make the whole script fail, even with good
// lines around it.
TEST(ScriptedInput, ABadLineIsOneErrorNamingTheFileAndLine) {
    const char* bad[] = {
        "click Ok",             // no time
        "-1 click Ok",          // a time before the start
        "1x click Ok",          // not a number
        "1",                    // no action
        "1 tap Ok",             // unknown action
        "1 click",              // no widget
        "1 key down",           // no key
        "1 key sideways w",     // neither down nor up
        "1 key down hyperkey",  // unknown key
        "1 tilt",               // no value
        "1 tilt 1.5",           // out of range
        "1 tilt 0.2 0.3",       // two values
        "1 drag 1 2 3",         // too few points
        "1 drag 1 2 3 4 5 6",   // too many
        "1 drag 1 2 x 4",       // not a number
        "1 drag 1 2 3 4 -1",    // negative duration
        "nan click Ok",         // not a finite time
        "1 wait",               // no widget
        "1 wait 5",             // a limit without a widget
        "1 wait Ok 0",          // no time to wait
        "1 wait Ok -2",         // a limit before the start
        "1 quit now",           // quit takes nothing
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::string error;
        // Good lines and comments before it: the error names the bad line's own number.
        const std::string text = std::string("# a script\n0 click Ok\n\n") + line + "\n1 click Ok\n";
        EXPECT_FALSE(parseInputScript(text, "ride.txt", error));
        // rfind with start position 0 can match at the very beginning only, so this is a "starts
        // with" test.
        EXPECT_EQ(error.rfind("ride.txt:4: ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// A widget whose name ends in a number needs a limit written after it: "Level 10 30" has the limit
// 30, whereas "Level 10" alone is a wait for "Level" with the limit 10.
TEST(ScriptedInput, AWaitsLimitIsItsLastNumber) {
    // A wait without a number keeps an empty optional, which is different from a limit of 0. The
    // numbers are exact in binary, so plain equality works.
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"1 wait Ok", std::nullopt}, {"1 wait Ok 2.5", 2.5f}, {"1 wait Level 10 30", 30.0f}};
    for (const auto& [line, limit] : cases) {
        SCOPED_TRACE(line);
        std::string error;
        const auto s = parseInputScript(line, "s", error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->lines[0].limit, limit);
    }
}

TEST(ScriptedInput, LinesRunInTimeOrderAndCommentsAndBlanksAreSkipped) {
    std::string error;
    const auto s = parseInputScript(
        "# comment\n\n2 key up w\n1 key down w\r\n  # indented comment\n1 tilt 0.5\n", "s", error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->lines.size(), 3u);
    EXPECT_EQ(s->lines[0].number, 4);  // the earliest first; lines at one time keep their order
    EXPECT_EQ(s->lines[1].number, 6);
    EXPECT_EQ(s->lines[2].number, 3);
}

// Both buttons and the pad report to the one recorder and differ in their arg, so a recorded call
// such as "click ok" tells which widget was hit. The pad spans 400 by 400 from the lower left
// corner, so a drag from x 100 to 300 at height 100 begins and ends on it.
constexpr const char* kScene = R"({"objects": [
  {"id": "rec", "name": "Recorder", "components": [{"type": "UiCallRecorder"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "ok", "name": "OkButton", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-40, -40], "sizeDelta": [300, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Clicked", "arg": "ok"}]}]},
    {"id": "hidden", "name": "HiddenButton", "active": false, "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Clicked", "arg": "hidden"}]}]},
    {"id": "pad", "name": "Pad", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [0, 0], "sizeDelta": [400, 400]},
      {"type": "Image"},
      {"type": "EventTrigger", "triggers": [
        {"eventID": "PointerDown", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Down", "arg": "pad"}]},
        {"eventID": "PointerUp", "callback": [{"object": "#rec", "component": "UiCallRecorder", "handler": "Up", "arg": "pad"}]}]}]}
  ]}
]})";

TEST(ScriptedInput, TheRunnerTouchesWidgetsWhereTheyAreAndDrivesKeysAndTilt) {
    UiTestScene s;
    s.load(kScene);
    std::string error;
    auto script = parseInputScript(
        "0.1 click OkButton\n"
        "0.2 click HiddenButton\n"
        "0.3 press Pad\n"
        "0.5 release Pad\n"
        "0.6 key down space\n"
        "0.7 tilt 0.5\n"
        "0.8 drag 100 100 300 100 0.2\n",
        "run.txt", error);
    ASSERT_TRUE(script) << error;
    // The runner takes over the lines, so script must not be read after this.
    ScriptedInputRunner runner(s.ctx.runtime(), std::move(*script));
    LogCapture log;
    float t = 0;
    // t lives outside the lambda and carries on from call to call, so the script sees one unbroken
    // run of time. The end times used below fall between two script lines, which keeps the checks
    // independent of the exact frame on which a line fires.
    auto until = [&](float end) {
        while (t < end) {
            runner.beforeFrame(t);
            s.ctx.step();
            t += s.ctx.frameTime();
        }
    };
    until(0.25f);
    EXPECT_EQ(s.calls(), std::vector<std::string>({"click ok"})) << "the hidden button is not hit";
    EXPECT_TRUE(log.contains("run.txt:2")) << "a touch on a widget not shown is logged with its line";
    until(0.45f);
    EXPECT_EQ(s.calls().back(), "down pad") << "a press holds the finger down";
    until(0.65f);
    EXPECT_EQ(s.calls().back(), "up pad");
    // No line lets go of space, so it is still down after its moment has passed.
    EXPECT_TRUE(s.input.getKey(KeyCode::Space));
    until(0.75f);
    EXPECT_NEAR(s.input.acceleration().x, 0.5f, 1e-5f);
    EXPECT_FALSE(runner.finished());
    // The drag lasts from 0.8 to 1.0, so at 0.9 the finger is about halfway, near x 200. The
    // checks accept anything strictly between the ends because frames do not fall exactly on 0.9.
    until(0.9f);
    ASSERT_EQ(s.input.touchCount(), 1) << "the drag's finger is down";
    const float midway = s.input.touches()[0].position.x;
    EXPECT_GT(midway, 100);
    EXPECT_LT(midway, 300);
    until(1.1f);
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(s.calls().back(), "up pad") << "the drag ended over the pad it began on";
}

// A wait holds every later line until its widget shows and moves them back by the time it waited;
// a wait already satisfied costs nothing; quit stops the run with exit code 0.
TEST(ScriptedInput, AWaitHoldsTheLaterLinesUntilItsWidgetShowsAndQuitEndsTheRun) {
    UiTestScene s;
    s.load(kScene);
    std::string error;
    auto script = parseInputScript(
        "0.1 wait OkButton 5\n"  // shown from the start
        "0.2 wait HiddenButton\n"
        "0.3 click HiddenButton\n"
        "0.5 key down space\n"
        "0.6 quit\n",
        "run.txt", error);
    ASSERT_TRUE(script) << error;
    ScriptedInputRunner runner(s.ctx.runtime(), std::move(*script));
    float t = 0;
    // Also leaves the loop once quit is requested, so that t keeps the moment of the quit for the
    // check at the end.
    auto until = [&](float end) {
        while (t < end && !s.ctx.runtime().quitRequested()) {
            runner.beforeFrame(t);
            s.ctx.step();
            t += s.ctx.frameTime();
        }
    };
    // The wait at 0.1 is met at once; the one at 0.2 holds the click, the key and the quit,
    // although 2 is past all their times.
    until(2);
    EXPECT_TRUE(s.calls().empty()) << "nothing after the wait runs while its widget is hidden";
    EXPECT_FALSE(s.input.getKey(KeyCode::Space));
    // The time of the next frame, which is the first one to find the button shown.
    const float shownAt = t;
    // The button sought is inactive, so the search has to take in inactive objects as well.
    for (Button* b : s.ctx.scene().findObjectsOfType<Button>(true))
        if (b->gameObject().name() == "HiddenButton") b->gameObject().setActive(true);
    until(shownAt + 0.05f);
    // The wait was due at 0.2 and ended at shownAt, so the delay is the difference, about 1.8 for
    // shownAt near 2. Added to the later lines it puts the click at shownAt + 0.1, the key at +
    // 0.3 and the quit at + 0.4; the checks at + 0.05, + 0.15 and + 0.25 fall between these.
    EXPECT_NEAR(runner.delay(), shownAt - 0.2f, 1e-4f);
    EXPECT_TRUE(s.calls().empty()) << "the later lines keep their distance to the wait";
    until(shownAt + 0.15f);
    EXPECT_EQ(s.calls(), std::vector<std::string>({"click hidden"}));
    until(shownAt + 0.25f);
    EXPECT_FALSE(s.input.getKey(KeyCode::Space));
    EXPECT_FALSE(s.ctx.runtime().quitRequested());
    // The 5 s are just an upper bound; the quit ends the loop long before.
    until(shownAt + 5);
    EXPECT_TRUE(s.input.getKey(KeyCode::Space));
    EXPECT_TRUE(s.ctx.runtime().quitRequested());
    EXPECT_NEAR(t, shownAt + 0.4f, 0.05f) << "quit ends the run at its own moment";
    EXPECT_EQ(s.ctx.runtime().exitCode(), 0);
    EXPECT_TRUE(runner.finished());
}

// A wait due at 1 with a limit of 0.5 gives up at 1.5, before the click due at 2. Exit code 1 sets
// this end apart from a scripted quit, which gives 0.
TEST(ScriptedInput, AWaitPastItsLimitStopsTheRunWithOneLineAndExitCodeOne) {
    UiTestScene s;
    s.load(kScene);
    std::string error;
    auto script = parseInputScript("1 wait HiddenButton 0.5\n2 click OkButton\n", "run.txt", error);
    ASSERT_TRUE(script) << error;
    ScriptedInputRunner runner(s.ctx.runtime(), std::move(*script));
    LogCapture log;
    float t = 0;
    // The bound of 3 ends the loop if the runner should never give up, so a broken limit fails the
    // checks instead of hanging.
    while (t < 3 && !s.ctx.runtime().quitRequested()) {
        runner.beforeFrame(t);
        s.ctx.step();
        t += s.ctx.frameTime();
    }
    EXPECT_TRUE(s.ctx.runtime().quitRequested());
    EXPECT_EQ(s.ctx.runtime().exitCode(), 1);
    EXPECT_NEAR(t, 1.5f, 0.05f);
    EXPECT_TRUE(log.contains("run.txt:1: \"HiddenButton\" was not shown within 0.5 s"));
    EXPECT_TRUE(s.calls().empty()) << "the lines after a failed wait never run";
}

}  // namespace
