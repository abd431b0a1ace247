#pragma once

#include "level/ScriptedInput.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class GameObject;
class Runtime;

// Where a finger touches a widget: the middle of its on-screen rectangle (pixels, origin bottom left,
// y up); nothing when the object is not shown or is no widget on an enabled canvas.
std::optional<Vec2> widgetTapPoint(const GameObject& widget);

// Plays an input script through the input system's scripted devices, so every line takes the path a
// finger, key or tilt of the player takes (widgets are hit through the UI as a finger hits them).
class ScriptedInputRunner {
public:
    ScriptedInputRunner(Runtime& runtime, InputScript script);

    // Before each frame: runs the lines due by `seconds` (unscaled seconds since the first scene
    // loaded) and moves the fingers of drags in progress.
    void beforeFrame(float seconds);
    // Every line has run and no drag is in progress.
    bool finished() const { return next_ >= script_.lines.size() && drags_.empty(); }

private:
    struct Drag {
        int finger;
        ScriptLine line;
    };
    void run(const ScriptLine& line);
    int fingerFor(const std::string& widget);

    Runtime& runtime_;
    InputScript script_;
    std::size_t next_ = 0;
    std::vector<Drag> drags_;
    std::map<std::string, int> pressed_;                // widget name -> finger holding it
    std::map<std::string, std::optional<Vec2>> where_;  // where that finger went down
    int nextFinger_ = 0;
};
