/*
 * Plays a parsed script against the running scene, one beforeFrame call per frame. Drags already
 * in progress move first, then the lines that have come due run in order until one lies in the
 * future, a wait holds, or the script has stopped. Waits add to a shared delay that shifts every
 * later line. Presses keep their finger and position by widget name until released, while drags
 * keep theirs in their own list.
 */
#include "level/ScriptedInputRunner.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace {
// Finger ids of the script: clear of real fingers (0 up) and of the keyboard's button fingers (900 up).
constexpr int kFirstScriptFinger = 300;
// Ids run from 300 to 799, which stays below the keyboard's range.
constexpr int kScriptFingers = 500;
}  // namespace

std::optional<Vec2> widgetTapPoint(const GameObject& widget) {
    if (!widget.activeInHierarchy()) return std::nullopt;
    const RectTransform* rect = widget.getComponent<RectTransform>();
    if (!rect) return std::nullopt;
    const Canvas* canvas = rect->canvas();
    if (!canvas || !canvas->enabled() || !canvas->gameObject().activeInHierarchy()) return std::nullopt;
    const auto corners = rect->getWorldCorners();
    return (corners[0] + corners[2]) * 0.5f;
}

ScriptedInputRunner::ScriptedInputRunner(Runtime& runtime, InputScript script)
    : runtime_(runtime), script_(std::move(script)) {}

// A widget that is already held gets the same finger back. Otherwise the next id is handed out,
// going round to 300 after 799. The caller must record the finger if it stays down.
int ScriptedInputRunner::fingerFor(const std::string& widget) {
    if (auto it = pressed_.find(widget); it != pressed_.end()) return it->second;
    const int finger = kFirstScriptFinger + nextFinger_;
    nextFinger_ = (nextFinger_ + 1) % kScriptFingers;
    return finger;
}

bool ScriptedInputRunner::waitOver(const ScriptLine& line, float seconds) {
    const GameObject* widget = runtime_.scene().find(line.widget);
    const float due = line.at + delay_;
    if (widget && widgetTapPoint(*widget)) {
        // Only the time beyond the due moment is added, since `due` already contains the earlier
        // delay. A wait at 2 s whose widget appears at 5.5 s adds 3.5, so a line written for 3 s
        // runs at 6.5 s.
        delay_ += seconds - due;
        return true;
    }
    // Checked after the widget, so one that appears on the very frame that passes the limit still
    // counts as shown.
    if (line.limit && seconds - due > *line.limit) {
        Log::error("script {}:{}: \"{}\" was not shown within {} s; the run stops", script_.file, line.number,
                   line.widget, *line.limit);
        runtime_.quit(1);
        stopped_ = true;
    }
    return false;
}

bool ScriptedInputRunner::run(const ScriptLine& line, float seconds) {
    // Wait and quit come before the input lookup because they work without an input system; the
    // other actions are then skipped and count as done.
    if (line.action == ScriptLine::Action::Wait) return waitOver(line, seconds);
    if (line.action == ScriptLine::Action::Quit) {
        Log::info("script {}:{}: quit", script_.file, line.number);
        runtime_.quit(0);
        stopped_ = true;
        return true;
    }
    InputSystem* input = runtime_.system<InputSystem>();
    if (!input) return true;
    const std::string where = script_.file + ":" + std::to_string(line.number);
    switch (line.action) {
        case ScriptLine::Action::Press:
        case ScriptLine::Action::Click: {
            const GameObject* widget = runtime_.scene().find(line.widget);
            const std::optional<Vec2> at = widget ? widgetTapPoint(*widget) : std::nullopt;
            if (!at) {
                // A finger on a widget that is not there touches nothing that matters.
                Log::info("script {}: no widget \"{}\" is shown; the touch hits nothing", where, line.widget);
                return true;
            }
            const int finger = fingerFor(line.widget);
            input->scriptTouchDown(finger, *at);
            // A click goes down and up within one call. If an earlier press held the widget, the
            // click reuses that finger and lifts it, so the entry must go.
            if (line.action == ScriptLine::Action::Click) {
                input->scriptTouchUp(finger, *at);
                pressed_.erase(line.widget);
            } else {
                pressed_[line.widget] = finger;
                // Kept so that the release lifts the finger where it went down, even if the widget
                // has since moved or been hidden.
                where_[line.widget] = at;
            }
            return true;
        }
        case ScriptLine::Action::Release: {
            auto it = pressed_.find(line.widget);
            if (it == pressed_.end()) {
                Log::info("script {}: \"{}\" is not pressed; nothing to release", where, line.widget);
                return true;
            }
            input->scriptTouchUp(it->second, where_[line.widget].value_or(Vec2(0)));
            pressed_.erase(it);
            return true;
        }
        case ScriptLine::Action::KeyDown:
        case ScriptLine::Action::KeyUp:
            input->scriptKey(line.key, line.action == ScriptLine::Action::KeyDown);
            return true;
        case ScriptLine::Action::Tilt: {
            // Sideways tilt of a device held face up: gravity leans into screen x.
            const float x = line.tilt;
            // Keeps the gravity vector at length 1: a tilt of 0.6 gives (0.6, 0, -0.8).
            input->scriptAcceleration({x, 0, -std::sqrt(std::max(0.0f, 1 - x * x))});
            return true;
        }
        case ScriptLine::Action::Drag: {
            const int finger = fingerFor("");
            input->scriptTouchDown(finger, line.from);
            // The start is the scheduled time, not the frame's time, so a late frame does not make
            // the drag end later.
            drags_.push_back({finger, line, line.at + delay_});
            return true;
        }
        case ScriptLine::Action::Wait:
        case ScriptLine::Action::Quit:
            break;
    }
    return true;
}

void ScriptedInputRunner::beforeFrame(float seconds) {
    InputSystem* input = runtime_.system<InputSystem>();
    // Drags in progress move first, so that one starting now gets its first move on the next frame.
    for (auto it = drags_.begin(); it != drags_.end();) {
        const ScriptLine& l = it->line;
        // A 0.5 s drag started at 2 s is halfway at 2.25 s. Zero seconds goes straight to 1, which
        // avoids the division and ends the drag on its first move.
        const float t = l.seconds > 0 ? std::clamp((seconds - it->start) / l.seconds, 0.0f, 1.0f) : 1.0f;
        const Vec2 p = l.from + (l.to - l.from) * t;
        if (input) input->scriptTouchMove(it->finger, p);
        if (t >= 1) {
            if (input) input->scriptTouchUp(it->finger, p);
            it = drags_.erase(it);
        } else {
            ++it;
        }
    }
    while (!stopped_ && next_ < script_.lines.size() && script_.lines[next_].at + delay_ <= seconds) {
        // Returning before the increment leaves `next_` on the wait line, so it is tried again on
        // the next frame.
        if (!run(script_.lines[next_], seconds)) return;
        ++next_;
    }
}
