#pragma once

#include "platform/core/Math.h"
#include "platform/core/RuntimeSystem.h"

// The screen the game draws to: its size in pixels, the safe area that notches and rounded corners
// leave, and how the display is turned. Present in every mode; headless it holds the --width and
// --height the game was started with, and the window keeps it current otherwise.
class Display : public RuntimeSystem {
public:
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;  // pixels
    };

    int width = 1920;   // drawable pixels
    int height = 1080;
    float pixelRatio = 1;  // drawable pixels per window point (high-DPI screens > 1)
    Insets safeArea;
    // Rotation of the picture relative to the device's natural orientation: 0, 90, 180 or 270 degrees
    // (a phone held in the other landscape orientation reports 180 relative to the first).
    int rotationDegrees = 0;

    Vec2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
    float aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};
