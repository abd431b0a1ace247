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
    // loaded) and moves the fingers of drags in progress. A `wait` line holds every later line until
    // its widget is shown, and the later lines then run that much later; past its limit the runtime
    // quits with exit code 1. A `quit` line asks the runtime to quit with exit code 0.
    void beforeFrame(float seconds);
    // Every line has run and no drag is in progress.
    bool finished() const { return next_ >= script_.lines.size() && drags_.empty(); }
    // Seconds every line not yet run is put back by the waits so far.
    float delay() const { return delay_; }

private:
    struct Drag {
        int finger;
        ScriptLine line;
        float start;  // seconds when the finger goes down (its time, put back by the waits)
    };
    // Runs one line at `seconds`; false while a wait holds the lines after it.
    bool run(const ScriptLine& line, float seconds);
    bool waitOver(const ScriptLine& line, float seconds);
    int fingerFor(const std::string& widget);

    Runtime& runtime_;
    InputScript script_;
    std::size_t next_ = 0;
    float delay_ = 0;
    bool stopped_ = false;  // the script asked the runtime to quit
    std::vector<Drag> drags_;
    std::map<std::string, int> pressed_;                // widget name -> finger holding it
    std::map<std::string, std::optional<Vec2>> where_;  // where that finger went down
    int nextFinger_ = 0;
};
