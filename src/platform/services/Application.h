#pragma once

#include "platform/core/RuntimeSystem.h"

#include <string>

// What the game asks of the application around it.
class Application : public RuntimeSystem {
public:
    // Frames per second the loop aims at (a window also waits for the display when vsync is on).
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual int targetFrameRate() const = 0;

    // Opens a web address in the player's browser (or the phone's store app). Only http and https
    // addresses are opened; anything else is refused with one log line. False when refused or when
    // the system could not open it.
    virtual bool openUrl(const std::string& url) = 0;
    // Ends the run at the end of this frame, as closing the window does.
    virtual void quit() = 0;
    // True when the device has a network connection that could reach the internet. Never blocks.
    virtual bool networkReachable() const = 0;
    // The application's identifier, as the stores know it ("com.rozuzoriru.vantrel").
    virtual std::string applicationId() const = 0;
    // "Linux", "Windows", "Mac OS X", "Android", "iOS" (what the platform layer reports).
    virtual std::string platformName() const = 0;
};
