#pragma once

#include "platform/core/RuntimeSystem.h"

// What the game asks of the application around it.
class Application : public RuntimeSystem {
public:
    // Frames per second the loop aims at (a window also waits for the display when vsync is on).
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual int targetFrameRate() const = 0;
};
