#pragma once

#include "platform/services/Application.h"

#include <functional>
#include <string>

// How the desktop application reaches the system; tests and headless runs replace parts of it.
struct DesktopSystemHooks {
    // Hands a checked http(s) address to the browser; false when that failed. Empty: the browser
    // through SDL when a window runs on a real display, otherwise only the log line (see logLink).
    std::function<bool(const std::string&)> openLink;
    // Whether the device has a network interface that leads anywhere. Empty: the system's interfaces.
    std::function<bool()> probeNetwork;
    // Seconds on a steady clock (for how long a reachability answer is kept). Empty: the system's.
    std::function<double()> now;
};

// The desktop application: the frame rate the main loop aims at, the browser, quitting, the network.
class DesktopApplication : public Application {
public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr int kMaxFrameRate = 1000;
    static constexpr const char* kApplicationId = "com.rozuzoriru.vantrel";
    // Reachability is looked up at most this often; in between the last answer is given.
    static constexpr double kReachabilityRefreshSeconds = 2;
    // Set to 1, the network counts as unreachable whatever the interfaces say (tests, players).
    static constexpr const char* kOfflineVariable = "VANTREL_OFFLINE";

    // `quitRun` ends the game loop (the runtime's quit); empty: quitting does nothing.
    explicit DesktopApplication(int framesPerSecond = kDefaultFrameRate, std::function<void()> quitRun = {},
                                DesktopSystemHooks hooks = {});

    // The opener of runs with no one to see a browser: writes "open link <url>" and nothing else.
    static bool logLink(const std::string& url);

    // 0 or below asks for the default rate; above kMaxFrameRate is clamped. The loop never divides
    // by zero.
    void setTargetFrameRate(int framesPerSecond) override;
    int targetFrameRate() const override { return framesPerSecond_; }
    // Refuses anything but http:// and https:// with a host, in one line "open link refused: ...".
    bool openUrl(const std::string& url) override;
    void quit() override;
    bool networkReachable() const override;
    std::string applicationId() const override { return kApplicationId; }
    std::string platformName() const override;

private:
    std::function<void()> quitRun_;
    DesktopSystemHooks hooks_;
    int framesPerSecond_ = kDefaultFrameRate;

    mutable bool probed_ = false;
    mutable bool reachable_ = false;
    mutable double probedAt_ = 0;  // seconds on hooks_.now
};
