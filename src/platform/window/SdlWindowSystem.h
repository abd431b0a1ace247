#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/render/FrameFences.h"
#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Display;
class Runtime;
class SdlEventSink;

// The desktop window with its OpenGL 3.3 core context: turns window events (close, focus,
// minimise, background) into runtime requests, keeps the Display current (size, pixel ratio,
// rotation) from what the window system reports back, toggles fullscreen with F11, keeps the CPU at
// most two frames ahead of the GPU, and remakes the context when the device loses it.
class SdlWindowSystem : public RuntimeSystem {
public:
    struct Settings {
        std::string title = "Vantrel";
        // Window points; 0 (either) leaves that side to the remembered or fitted size (WindowPlacement).
        int width = 0;
        int height = 0;
        bool vsync = true;
        // Opens at the size and fullscreen state kept in the store (unless a size is given) and keeps
        // them there at close. The offscreen and dummy drivers read them but never write: nobody sees
        // such a window, so its size is no one's choice.
        bool rememberPlacement = false;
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
    // Sleeps in the window system's event wait until an event is queued or `seconds` pass.
    bool waitForEvents(double seconds) override;
    // Shows the frame drawn into the back buffer, then waits for the frame two back to finish.
    void swapBuffers();
    void setVsync(bool on);
    bool vsync() const { return vsync_; }
    void toggleFullscreen() { setFullscreen(!fullscreen()); }
    // Entering remembers the window's size; leaving gives it back, whatever the mode change did to it.
    void setFullscreen(bool on);
    bool fullscreen() const;
    // The windowed size (points, also while fullscreen) and the fullscreen state: what is remembered.
    WindowPlacement placement() const;

    // Frames shown since the window opened, and the waits of background frames.
    std::uint64_t framesShown() const { return framesShown_; }
    std::uint64_t eventWaits() const { return eventWaits_; }
    FrameFences& frameFences() { return fences_; }

    // The SDL window and GL context, for the overlay's back ends.
    void* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }

private:
    SdlWindowSystem(Runtime& runtime, void* window, void* context, const Settings& settings);
    void updateDisplay();
    void checkContext();
    void handleWindowEvent(int event);
    void updatePaused();
    // The window's size in points as the window system has it (not what SDL last asked for).
    void windowPoints(int& width, int& height) const;

    Runtime& runtime_;
    void* window_;
    void* context_;
    bool vsync_;
    bool rememberPlacement_;
    bool focused_ = true;  // until told otherwise: a window that never gets focus still runs
    bool minimised_ = false;
    bool inBackground_ = false;
    int windowedWidth_ = 0;  // points, kept while fullscreen
    int windowedHeight_ = 0;
    std::uint64_t framesShown_ = 0;
    std::uint64_t eventWaits_ = 0;
    FrameFences fences_;
    std::vector<SdlEventSink*> sinks_;
    std::function<void()> contextLost_;
};
