/*
 * Serves the game's requests to the desktop system: links, quitting, frame rate and network state.
 * The constructor fills each empty system hook with a default, so the methods call the hooks
 * without testing them. A link has to pass webAddressRefusal before it reaches a hook, and the
 * network answer is cached in mutable members that a const method refreshes.
 */
#include "platform/services/DesktopApplication.h"

#include "platform/core/Log.h"
#include "platform/services/NetworkInterfaces.h"
#include "platform/services/WebAddress.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A browser only makes sense where a player sits at a real display: headless runs, tests and
// offscreen renders log the address instead of starting one.
bool openInBrowser(const std::string& url) {
    // The driver is asked for only once SDL's video is initialised; a null driver stands for a run
    // without video, which only logs the link and still reports success.
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        return DesktopApplication::logLink(url);
    Log::info("open link {}", printableAddress(url));
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::info("open link failed: {}", SDL_GetError());
        return false;
    }
    return true;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool offlineForced() {
    const char* value = std::getenv(DesktopApplication::kOfflineVariable);
    return value && std::strcmp(value, "1") == 0;
}

}  // namespace

DesktopApplication::DesktopApplication(int framesPerSecond, std::function<void()> quitRun,
                                       DesktopSystemHooks hooks)
    : quitRun_(std::move(quitRun)), hooks_(std::move(hooks)) {
    if (!hooks_.openLink) hooks_.openLink = openInBrowser;
    if (!hooks_.probeNetwork) hooks_.probeNetwork = systemHasRoutableInterface;
    if (!hooks_.now) hooks_.now = steadySeconds;
    setTargetFrameRate(framesPerSecond);
}

bool DesktopApplication::logLink(const std::string& url) {
    Log::info("open link {}", printableAddress(url));
    return true;
}

void DesktopApplication::setTargetFrameRate(int framesPerSecond) {
    // 0 or -5 gives 60, 5000 gives 1000, and 144 stays 144.
    framesPerSecond_ = framesPerSecond <= 0 ? kDefaultFrameRate : std::min(framesPerSecond, kMaxFrameRate);
}

bool DesktopApplication::openUrl(const std::string& url) {
    if (const std::string refusal = webAddressRefusal(url); !refusal.empty()) {
        Log::info("open link refused: {}: {}", refusal, printableAddress(url));
        return false;
    }
    return hooks_.openLink(url);
}

void DesktopApplication::quit() {
    if (quitRun_) quitRun_();
}

// With an answer taken at 10.0 s, a call at 11.9 repeats it and one at 12.0 probes again. The
// offline variable is read on each call, ahead of the cache, and leaves the stored answer
// untouched.
bool DesktopApplication::networkReachable() const {
    if (offlineForced()) return false;
    const double t = hooks_.now();
    // A clock that went backwards counts as stale too.
    if (!probed_ || t - probedAt_ >= kReachabilityRefreshSeconds || t < probedAt_) {
        const bool reachable = hooks_.probeNetwork();
        // Logs the first answer and each change, not every probe.
        if (!probed_ || reachable != reachable_)
            Log::info("network: {}", reachable ? "reachable" : "not reachable");
        reachable_ = reachable;
        probed_ = true;
        probedAt_ = t;
    }
    return reachable_;
}

std::string DesktopApplication::platformName() const { return SDL_GetPlatform(); }
