#pragma once

#include "platform/core/Math.h"

#include <cstdint>

// A finger on the screen (the mouse is one finger on a desktop). Positions are screen pixels with the
// origin at the bottom left and y up, like the UI's screen space.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    int fingerId = 0;          // small number, stable while the finger is down
    Vec2 position{0, 0};       // pixels
    Vec2 deltaPosition{0, 0};  // pixels moved this frame
    Phase phase = Phase::Began;
};

// One finger event in the order it happened this frame; the UI dispatches these to widgets.
struct PointerInput {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Down;
    int fingerId = 0;
    Vec2 position{0, 0};  // pixels, origin bottom left, y up
};
