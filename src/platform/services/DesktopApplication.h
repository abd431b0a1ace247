#pragma once

#include "platform/services/Application.h"

// The desktop application: the frame rate the main loop aims at.
class DesktopApplication : public Application {
public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr int kMaxFrameRate = 1000;

    explicit DesktopApplication(int framesPerSecond = kDefaultFrameRate);

    // 0 or below asks for the default rate; above kMaxFrameRate is clamped. The loop never divides
    // by zero.
    void setTargetFrameRate(int framesPerSecond) override;
    int targetFrameRate() const override { return framesPerSecond_; }

private:
    int framesPerSecond_ = kDefaultFrameRate;
};
