/*
 * Runs a scene context with a real window and reads its drawn frames back as pixels. Loading and
 * stepping pass straight to the context, while a capture travels through a PNG file in a temporary
 * folder.
 */
#include "support/GlTestRuntime.h"

#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"

#include <cstdlib>
#include <filesystem>

namespace {
SceneTestContext::Setup windowed(int width, int height) {
    // Must be set before context_ is constructed, because the context makes the platform's systems
    // in its constructor.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SceneTestContext::Setup setup;
    setup.platform.headless = false;
    setup.platform.width = width;
    setup.platform.height = height;
    setup.platform.vsync = false;
    return setup;
}
} // namespace

GlTestRuntime::GlTestRuntime(int width, int height) : context_(windowed(width, height)) {}

GlTestRuntime::~GlTestRuntime() = default;

RenderSystem& GlTestRuntime::render() { return *runtime().system<RenderSystem>(); }

void GlTestRuntime::loadJson(nlohmann::json document) { context_.loadDocument(std::move(document)); }

void GlTestRuntime::step(int frames) { context_.step(frames); }

GlTestRuntime::Pixels GlTestRuntime::capture() {
    Pixels p;
    TempDir dir;
    const std::string file = (dir.path() / "frame.png").string();
    std::string error;
    // If the screenshot is not saved, the size stays 0 by 0 with no rows, so at() must not be
    // called.
    if (render().saveScreenshot(file)) readPng(file, p.width, p.height, p.rgba, error);
    return p;
}
