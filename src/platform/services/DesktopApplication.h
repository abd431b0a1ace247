#pragma once

#include "platform/services/Application.h"

#include <functional>

// The desktop application: the frame rate the main loop aims at, the browser, quitting, the network.
class DesktopApplication : public Application {
public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr int kMaxFrameRate = 1000;
    static constexpr const char* kApplicationId = "com.rozuzoriru.vantrel";

    // `quitRun` ends the game loop (the runtime's quit); empty: quitting does nothing.
    explicit DesktopApplication(int framesPerSecond = kDefaultFrameRate, std::function<void()> quitRun = {});

    // 0 or below asks for the default rate; above kMaxFrameRate is clamped. The loop never divides
    // by zero.
    void setTargetFrameRate(int framesPerSecond) override;
    int targetFrameRate() const override { return framesPerSecond_; }
    bool openUrl(const std::string& url) override;
    void quit() override;
    bool networkReachable() const override;
    std::string applicationId() const override { return kApplicationId; }
    std::string platformName() const override;

private:
    std::function<void()> quitRun_;
    int framesPerSecond_ = kDefaultFrameRate;
};
