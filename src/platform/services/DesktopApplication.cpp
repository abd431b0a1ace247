#include "platform/services/DesktopApplication.h"

#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>

DesktopApplication::DesktopApplication(int framesPerSecond, std::function<void()> quitRun)
    : quitRun_(std::move(quitRun)) {
    setTargetFrameRate(framesPerSecond);
}

void DesktopApplication::setTargetFrameRate(int framesPerSecond) {
    framesPerSecond_ = framesPerSecond <= 0 ? kDefaultFrameRate : std::min(framesPerSecond, kMaxFrameRate);
}

bool DesktopApplication::openUrl(const std::string& url) {
    // TODO(services): scheme check and SDL_OpenURL
    Log::info("open {}", url);
    return false;
}

void DesktopApplication::quit() {
    if (quitRun_) quitRun_();
}

bool DesktopApplication::networkReachable() const {
    // TODO(services): look at the network interfaces
    return false;
}

std::string DesktopApplication::platformName() const { return SDL_GetPlatform(); }
