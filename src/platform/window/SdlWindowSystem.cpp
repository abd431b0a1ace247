#include "platform/window/SdlWindowSystem.h"

#include "platform/core/Runtime.h"
#include "platform/window/SdlEventSink.h"

#include <SDL.h>

std::unique_ptr<SdlWindowSystem> SdlWindowSystem::open(Runtime& runtime, const std::string& title, int width,
                                                       int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return std::unique_ptr<SdlWindowSystem>(new SdlWindowSystem(runtime, window, renderer));
}

SdlWindowSystem::SdlWindowSystem(Runtime& runtime, void* window, void* renderer)
    : runtime_(runtime), window_(window), renderer_(renderer) {}

SdlWindowSystem::~SdlWindowSystem() {
    if (renderer_) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(renderer_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindowSystem::beginFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        for (SdlEventSink* sink : sinks_) sink->handleSdlEvent(e);
        switch (e.type) {
        case SDL_QUIT: runtime_.quit(0); break;
        case SDL_APP_WILLENTERBACKGROUND: runtime_.setPaused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: runtime_.setPaused(false); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) runtime_.setPaused(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) runtime_.setPaused(false);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                auto* w = static_cast<SDL_Window*>(window_);
                const bool full = SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            break;
        default: break;
        }
    }
}

void SdlWindowSystem::render(float) {
    auto* r = static_cast<SDL_Renderer*>(renderer_);
    if (!r) return;
    SDL_SetRenderDrawColor(r, 18, 22, 34, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
}
