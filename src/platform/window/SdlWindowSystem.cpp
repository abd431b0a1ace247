/*
 * Opens an SDL window with an OpenGL 3.3 core context, pumps its events each frame and keeps the
 * Display system and the runtime's pause in step with them. Each event goes to the sinks first and
 * is then handled here. Sizes are read back from the window after a change, not taken from the
 * event. A lost context is replaced in the same window, after which the contextLost_ callback is
 * called. Teardown runs in the reverse order of opening: fences, context, window, then SDL's
 * subsystems.
 */
#include "platform/window/SdlWindowSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/window/Display.h"
#include "platform/window/DrawableSize.h"
#include "platform/window/SdlEventSink.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace {

// Sanitizer builds keep the GL driver loaded to the end: the driver holds a few allocations in its
// globals for the life of the process, and once SDL unloads it they look leaked to the leak check.
void pinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
    // RTLD_NOLOAD makes dlopen find only a library that is already loaded, and RTLD_NODELETE keeps
    // it mapped when it is later closed. Returning 0 carries the walk on to the next library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

void* makeContext(SDL_Window* window, std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return nullptr;
    }
    // The version is major times 10 plus minor, so 33 means 3.3 and a driver with 31 is reported
    // as 3.1. Asking needs a current context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available (the driver offers " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10) + ")";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

// A window nobody sees: its size says nothing about what the player wants.
bool invisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The window's size: the pixel ratio from SDL's own figures, the pixels from the window system,
// since SDL's are what it asked for and the surface may not have followed (no window manager, the
// offscreen driver). A window SDL reports empty (minimised) stays empty.
struct WindowSize {
    int pixels = 0, pixelsHigh = 0;
    float pixelRatio = 1;  // drawable pixels per window point
};

WindowSize readWindowSize(SDL_Window* w) {
    int points = 0, pointsHigh = 0;
    WindowSize s;
    SDL_GetWindowSize(w, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(w, &s.pixels, &s.pixelsHigh);
    // Taken before the pixels are replaced below, since both figures must come from SDL to match:
    // 2000 pixels over 1000 points give 2. With either at zero the ratio stays 1.
    if (points > 0 && s.pixels > 0) s.pixelRatio = static_cast<float>(s.pixels) / static_cast<float>(points);
    int wide = 0, high = 0;
    if (s.pixels > 0 && s.pixelsHigh > 0 && currentDrawableSize(wide, high) && wide > 0 && high > 0) {
        s.pixels = wide;
        s.pixelsHigh = high;
    }
    return s;
}

} // namespace

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::open(Runtime& runtime, const Settings& settings,
                                                       std::string& error) {
    // SDL counts these calls, so each later failure must undo this one with its own
    // SDL_QuitSubSystem, after destroying whatever was made in between.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Rect usable{0, 0, 0, 0};
    // When the bounds cannot be read, the placement is chosen with a usable size of 0 x 0. The
    // null preferences pointer further down is passed when placement is not to be remembered.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    const WindowPlacement placement =
        chooseWindowPlacement(settings.width, settings.height, usable.w, usable.h,
                              settings.rememberPlacement ? &runtime.prefs() : nullptr);

    // These must be set before the window is created, as SDL picks the window's pixel format from
    // them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Width and height are in window points. With SDL_WINDOW_ALLOW_HIGHDPI the drawable can have
    // more pixels, so updateDisplay reads the real size afterwards.
    SDL_Window* window = SDL_CreateWindow(
        settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, placement.width,
        placement.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    void* context = makeContext(window, error);
    if (!context) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // Comes after the context, because only then is the driver loaded and there to be found.
    pinGlDriver();
    // From here on the object owns the window and the context, and its destructor releases them.
    std::unique_ptr<SdlWindowSystem> w(new SdlWindowSystem(runtime, window, context, settings));
    w->windowedWidth_ = placement.width;
    w->windowedHeight_ = placement.height;
    w->setVsync(settings.vsync);
    w->updateDisplay();
    Log::info("window {} x {} with {} ({})", placement.width, placement.height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The window opens at its windowed size first, so setFullscreen can record that size to return
    // to.
    if (placement.fullscreen) w->setFullscreen(true);
    return w;
}

SdlWindowSystem::SdlWindowSystem(Runtime& runtime, void* window, void* context, const Settings& settings)
    : runtime_(runtime),
      window_(window),
      context_(context),
      vsync_(settings.vsync),
      rememberPlacement_(settings.rememberPlacement) {}

SdlWindowSystem::~SdlWindowSystem() {
    // Must come before the window is destroyed, since placement() asks it for its size and mode.
    if (rememberPlacement_ && !invisibleDriver()) rememberWindowPlacement(runtime_.prefs(), placement());
    // Null when checkContext could not make a replacement.
    if (context_) {
        // Nothing of ours may still be queued when the context goes, or teardown waits for it.
        fences_.finishAll();
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowSystem::setVsync(bool on) {
    // Kept so that checkContext can apply it to a new context. An interval of -1 asks for adaptive
    // sync; where SDL refuses it, the call after it sets plain vsync with 1.
    vsync_ = on;
    // Late swaps tear rather than wait a whole frame where the driver allows it.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

bool SdlWindowSystem::fullscreen() const {
    // In SDL 2 the desktop flag includes the SDL_WINDOW_FULLSCREEN bit, so the test holds for
    // either kind of fullscreen.
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindowSystem::setFullscreen(bool on) {
    if (on == fullscreen()) return;
    auto* w = static_cast<SDL_Window*>(window_);
    // Recorded before the switch, since afterwards the window would report the size of the screen.
    if (on) windowPoints(windowedWidth_, windowedHeight_);
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::error("cannot {} fullscreen: {}", on ? "enter" : "leave", SDL_GetError());
    // Without a window manager, leaving keeps whatever size SDL believed it had set.
    if (!on && windowedWidth_ > 0 && windowedHeight_ > 0)
        SDL_SetWindowSize(w, windowedWidth_, windowedHeight_);
    // Refreshed at once and not at the next size event, so the log line that follows shows the new
    // size.
    updateDisplay();
    if (Display* display = runtime_.system<Display>())
        Log::info("fullscreen {}: drawing {} x {}", on ? "on" : "off", display->width, display->height);
}

WindowPlacement SdlWindowSystem::placement() const {
    // In fullscreen the stored windowed size is returned, so that it is what gets remembered;
    // otherwise the window's present size replaces it.
    WindowPlacement p{windowedWidth_, windowedHeight_, fullscreen()};
    if (!p.fullscreen) windowPoints(p.width, p.height);
    return p;
}

void SdlWindowSystem::windowPoints(int& width, int& height) const {
    const WindowSize s = readWindowSize(static_cast<SDL_Window*>(window_));
    // Turns measured pixels back into points: 1500 pixels at a ratio of 1.5 give 1000. The ratio
    // cannot be zero, as it starts at 1 and is replaced only by a quotient of two positive
    // numbers.
    width = static_cast<int>(std::lround(static_cast<float>(s.pixels) / s.pixelRatio));
    height = static_cast<int>(std::lround(static_cast<float>(s.pixelsHigh) / s.pixelRatio));
}

void SdlWindowSystem::updateDisplay() {
    Display* display = runtime_.system<Display>();
    if (!display) return;
    auto* w = static_cast<SDL_Window*>(window_);
    const WindowSize s = readWindowSize(w);
    display->width = s.pixels;
    display->height = s.pixelsHigh;
    display->pixelRatio = s.pixelRatio;
    // Desktop windows have no notches; the safe area is the whole drawable.
    display->safeArea = {};
    const int index = SDL_GetWindowDisplayIndex(w);
    // Angles count from plain landscape, which falls to the default of 0 along with an unknown
    // orientation and a window whose display cannot be found.
    switch (index >= 0 ? SDL_GetDisplayOrientation(index) : SDL_ORIENTATION_UNKNOWN) {
        case SDL_ORIENTATION_PORTRAIT:
            display->rotationDegrees = 90;
            break;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            display->rotationDegrees = 180;
            break;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            display->rotationDegrees = 270;
            break;
        default:
            display->rotationDegrees = 0;
            break;
    }
}

void SdlWindowSystem::checkContext() {
    auto* w = static_cast<SDL_Window*>(window_);
    // glGetGraphicsResetStatus comes with OpenGL 4.5 or this extension. Without it, being able to
    // make the context current is the only sign that it is alive.
    const bool canAskReset = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness");
    if (context_ && SDL_GL_MakeCurrent(w, static_cast<SDL_GLContext>(context_)) == 0 &&
        (!canAskReset || glGetGraphicsResetStatus() == GL_NO_ERROR))
        return;
    Log::error("the graphics context was lost ({}); making a new one", SDL_GetError());
    fences_.forget();  // they died with the context
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    std::string error;
    // On failure this leaves context_ null, which the destructor and a later check both test for.
    context_ = makeContext(w, error);
    if (!context_) {
        Log::error("cannot make a new graphics context: {}", error);
        runtime_.quit(1);
        return;
    }
    // The swap interval was set on the old context, so it is set again. The callback runs last,
    // with the new context current, and can create GL objects.
    setVsync(vsync_);
    if (contextLost_) contextLost_();
}

// Kept as three flags because their causes end separately: a window that regains focus while still
// in the background stays paused.
void SdlWindowSystem::updatePaused() { runtime_.setPaused(!focused_ || minimised_ || inBackground_); }

void SdlWindowSystem::handleWindowEvent(int event) {
    switch (event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            updatePaused();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            updatePaused();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            updatePaused();
            updateDisplay();
            break;
        // Maximising counts as well, since a minimised window can come back straight to that
        // state.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            updatePaused();
            updateDisplay();
            runtime_.requestRedraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // A paused game draws nothing, except the picture the window system lost.
            runtime_.requestRedraw();
            break;
        // SDL sends SIZE_CHANGED for every change and RESIZED besides when the change came from
        // outside, so one resize can pass here twice. The second pass merely reads the same size
        // again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            updateDisplay();
            runtime_.requestRedraw();
            break;
        default:
            break;
    }
}

void SdlWindowSystem::beginFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Sinks get the event before the switch acts on it, so they also see the F11 press and the
        // quit request.
        for (SdlEventSink* sink : sinks_) sink->handleSdlEvent(e);
        switch (e.type) {
            case SDL_QUIT:
                runtime_.quit(0);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                inBackground_ = true;
                updatePaused();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                // Checked before the pause is lifted, so that drawing resumes only after a lost
                // context has been dealt with.
                checkContext();
                inBackground_ = false;
                updatePaused();
                runtime_.requestRedraw();
                break;
            case SDL_RENDER_DEVICE_RESET:
                checkContext();
                break;
            case SDL_DISPLAYEVENT:
                updateDisplay();
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(e.window.event);
                break;
            case SDL_KEYDOWN:
                // A held key sends repeated key-down events; without this test the window would
                // keep flipping between the two modes.
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
                break;
            default:
                break;
        }
    }
}

bool SdlWindowSystem::waitForEvents(double seconds) {
    // 0.25 seconds become 250, and a negative time becomes 0, which returns without waiting. The
    // upper bound keeps the cast in range, as converting a larger double to int is undefined.
    const double ms = std::clamp(seconds * 1000.0, 0.0, static_cast<double>(INT_MAX));
    // A null event leaves what arrived in the queue for the next frame's pump. The wait also queued
    // the marker at which a poll cycle ends; left in front, it would hold every new event back a frame.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    SDL_FlushEvent(SDL_POLLSENTINEL);
    ++eventWaits_;
    return true;
}

void SdlWindowSystem::swapBuffers() {
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
    // Called once the swap has been issued, so fences and counter take in only frames that were
    // handed to the window.
    fences_.frameShown();
    ++framesShown_;
}
