#pragma once

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One timed line of an input script: what a player's finger, key or tilt does at a moment.
struct ScriptLine {
    enum class Action { Press, Release, Click, KeyDown, KeyUp, Tilt, Drag, Wait, Quit };

    int number = 0;  // line in the file, from 1
    float at = 0;    // seconds since the first scene loaded, on the unscaled clock
    Action action = Action::Click;
    std::string widget;  // press, release, click, wait: the object name of the widget
    KeyCode key = KeyCode::None;
    float tilt = 0;              // sideways tilt, -1..1 of gravity
    Vec2 from{0, 0}, to{0, 0};   // drag: screen pixels, origin bottom left, y up
    float seconds = 0;           // drag: how long the finger takes from `from` to `to`
    std::optional<float> limit;  // wait: the most seconds to wait; none waits on until the run ends
};

// A parsed input script; its lines in time order (lines at the same time in file order).
struct InputScript {
    std::string file;
    std::vector<ScriptLine> lines;
};

// Reads script text. A bad line gives nothing and one error "FILE:LINE: why: the line".
std::optional<InputScript> parseInputScript(std::string_view text, const std::string& file,
                                            std::string& error);
std::optional<InputScript> loadInputScript(const std::filesystem::path& file, std::string& error);
