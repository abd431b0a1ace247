#pragma once

#include "platform/core/RuntimeSystem.h"

#include <memory>
#include <string>
#include <vector>

class SdlEventSink;

class Runtime;

// The desktop window: opens it, turns window events (close, focus, background) into runtime
// requests, toggles fullscreen with F11, and shows each frame.
class SdlWindowSystem : public RuntimeSystem {
public:
    // Null (with `error` set) when no window can be opened.
    static std::unique_ptr<SdlWindowSystem> open(Runtime& runtime, const std::string& title, int width, int height,
                                                 std::string& error);
    ~SdlWindowSystem() override;

    // Every polled event is also handed to the sinks (input devices), in the order they were added.
    void addEventSink(SdlEventSink* sink) { sinks_.push_back(sink); }

    void beginFrame() override;
    void render(float interpolation) override;

private:
    SdlWindowSystem(Runtime& runtime, void* window, void* renderer);
    Runtime& runtime_;
    void* window_;
    void* renderer_;
    std::vector<SdlEventSink*> sinks_;
};
