#pragma once

#include "platform/core/RuntimeSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Display;
class Runtime;
class SdlEventSink;

// The desktop window with its OpenGL 3.3 core context: turns window events (close, focus,
// background) into runtime requests, keeps the Display current (size, pixel ratio, rotation),
// toggles fullscreen with F11, and remakes the context when the device loses it.
class SdlWindowSystem : public RuntimeSystem {
public:
    struct Settings {
        std::string title = "Vantrel";
        int width = 1920;  // window points
        int height = 1080;
        bool vsync = true;
    };

    // Null (with `error` set) when no window or no GL 3.3 context can be made.
    static std::unique_ptr<SdlWindowSystem> open(Runtime& runtime, const Settings& settings,
                                                 std::string& error);
    ~SdlWindowSystem() override;

    // Every polled event is also handed to the sinks (input devices), in the order they were added.
    void addEventSink(SdlEventSink* sink) { sinks_.push_back(sink); }
    // Called after the GL context was lost and made again (every GPU object must be remade).
    void setContextLostHandler(std::function<void()> handler) { contextLost_ = std::move(handler); }

    void beginFrame() override;
    // Shows the frame drawn into the back buffer.
    void swapBuffers();
    void setVsync(bool on);
    bool vsync() const { return vsync_; }
    void toggleFullscreen();
    bool fullscreen() const;
    // The SDL window and GL context, for the overlay's back ends.
    void* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

private:
    SdlWindowSystem(Runtime& runtime, void* window, void* context, bool vsync);
    void updateDisplay();
    void checkContext();

    Runtime& runtime_;
    void* window_;
    void* context_;
    bool vsync_;
    std::vector<SdlEventSink*> sinks_;
    std::function<void()> contextLost_;
};
