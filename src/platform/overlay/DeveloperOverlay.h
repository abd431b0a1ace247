#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/window/SdlEventSink.h"

class Runtime;
class SdlWindowSystem;

// The immediate-mode developer overlay (Dear ImGui), drawn over the frame while shown; F3 shows and
// hides it. Inside its frame every behaviour's overlay hook runs, so game code draws its own views
// (the traffic status) with ImGui calls.
class DeveloperOverlay : public RuntimeSystem, public SdlEventSink, public RenderOverlay {
public:
    DeveloperOverlay(Runtime& runtime, SdlWindowSystem& window);
    ~DeveloperOverlay() override;

    bool shown() const { return shown_; }
    void setShown(bool shown) { shown_ = shown; }

    void handleSdlEvent(const SDL_Event& event) override;
    void drawOverlay(int width, int height) override;
    void contextLost() override;

private:
    Runtime& runtime_;
    SdlWindowSystem& window_;
    bool shown_ = false;
    bool gpuReady_ = false;
};
