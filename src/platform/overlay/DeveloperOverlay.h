#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSystem.h"
#include "platform/window/SdlEventSink.h"

#include <string>
#include <vector>

class Runtime;
class SdlWindowSystem;

// The immediate-mode developer overlay (Dear ImGui), drawn over the frame while shown; F3 shows and
// hides it. Inside its frame every behaviour's overlay hook runs, so game code draws its own views
// (the traffic status) with ImGui calls. F4, while it is shown, shows and hides the world views that
// game code draws through WorldCanvas (lines and points in the scene). The renderer's figures are those of
// the last finished frame: the overlay draws inside a frame whose draw calls are still being counted.
class DeveloperOverlay : public RuntimeSystem, public SdlEventSink, public RenderOverlay {
public:
    DeveloperOverlay(Runtime& runtime, SdlWindowSystem& window);
    ~DeveloperOverlay() override;

    bool shown() const { return shown_; }
    void setShown(bool shown) { shown_ = shown; }
    bool worldViewsShown() const { return worldViews_; }
    void setWorldViewsShown(bool shown) { worldViews_ = shown; }
    // True only while the overlay's frame runs the overlay hooks with world views shown.
    bool drawingWorldViews() const { return drawingHooks_ && worldViews_; }

    // The status lines drawn last time (frame rate, renderers, draw calls, objects).
    const std::vector<std::string>& statusLines() const { return lines_; }

    void beginFrame() override;
    void handleSdlEvent(const SDL_Event& event) override;
    void drawOverlay(int width, int height) override;
    void contextLost() override;

private:
    Runtime& runtime_;
    SdlWindowSystem& window_;
    bool shown_ = false;
    bool gpuReady_ = false;
    bool worldViews_ = false;
    bool drawingHooks_ = false;
    RenderSystem::Stats lastFrame_;
    std::vector<std::string> lines_;
};
