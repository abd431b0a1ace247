#include "platform/window/SdlWindowSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/window/Display.h"
#include "platform/window/SdlEventSink.h"

#include <SDL.h>
#include <epoxy/gl.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace {

// Sanitizer builds keep the GL driver loaded to the end: the driver holds a few allocations in its
// globals for the life of the process, and once SDL unloads it they look leaked to the leak check.
void pinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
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
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is not available (the driver offers " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10) + ")";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}

} // namespace

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::open(Runtime& runtime, const Settings& settings,
                                                       std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow(
        settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
        settings.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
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
    pinGlDriver();
    std::unique_ptr<SdlWindowSystem> w(new SdlWindowSystem(runtime, window, context, settings.vsync));
    w->setVsync(settings.vsync);
    w->updateDisplay();
    Log::info("window {} x {} with {} ({})", settings.width, settings.height,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return w;
}

SdlWindowSystem::SdlWindowSystem(Runtime& runtime, void* window, void* context, bool vsync)
    : runtime_(runtime), window_(window), context_(context), vsync_(vsync) {}

SdlWindowSystem::~SdlWindowSystem() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowSystem::setVsync(bool on) {
    vsync_ = on;
    // Late swaps tear rather than wait a whole frame where the driver allows it.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

bool SdlWindowSystem::fullscreen() const {
    return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindowSystem::toggleFullscreen() {
    SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                            fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updateDisplay();
}

void SdlWindowSystem::updateDisplay() {
    Display* display = runtime_.system<Display>();
    if (!display) return;
    auto* w = static_cast<SDL_Window*>(window_);
    int points = 0, pointsHigh = 0, pixels = 0, pixelsHigh = 0;
    SDL_GetWindowSize(w, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(w, &pixels, &pixelsHigh);
    display->width = pixels;
    display->height = pixelsHigh;
    display->pixelRatio = points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
    // Desktop windows have no notches; the safe area is the whole drawable.
    display->safeArea = {};
    const int index = SDL_GetWindowDisplayIndex(w);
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
    const bool canAskReset = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_KHR_robustness");
    if (context_ && SDL_GL_MakeCurrent(w, static_cast<SDL_GLContext>(context_)) == 0 &&
        (!canAskReset || glGetGraphicsResetStatus() == GL_NO_ERROR))
        return;
    Log::error("the graphics context was lost ({}); making a new one", SDL_GetError());
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    std::string error;
    context_ = makeContext(w, error);
    if (!context_) {
        Log::error("cannot make a new graphics context: {}", error);
        runtime_.quit(1);
        return;
    }
    setVsync(vsync_);
    if (contextLost_) contextLost_();
}

void SdlWindowSystem::beginFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (SdlEventSink* sink : sinks_) sink->handleSdlEvent(e);
        switch (e.type) {
            case SDL_QUIT:
                runtime_.quit(0);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                runtime_.setPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                checkContext();
                runtime_.setPaused(false);
                break;
            case SDL_RENDER_DEVICE_RESET:
                checkContext();
                break;
            case SDL_DISPLAYEVENT:
                updateDisplay();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        runtime_.setPaused(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        runtime_.setPaused(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        updateDisplay();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
                break;
            default:
                break;
        }
    }
}

void SdlWindowSystem::swapBuffers() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }
