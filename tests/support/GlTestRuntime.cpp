#include "support/GlTestRuntime.h"

#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/MemoryStore.h"
#include "support/SceneTestContext.h"

#include <cstdlib>
#include <filesystem>

GlTestRuntime::GlTestRuntime(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    registerPlatformTypes(registry_);
    registerGameTypes(registry_);
    runtime_ =
        std::make_unique<Runtime>(registry_, Assets(VANTREL_ASSETS_DIR), std::make_unique<MemoryStore>());
    PlatformOptions options;
    options.headless = false;
    options.width = width;
    options.height = height;
    options.vsync = false;
    if (!addPlatformSystems(*runtime_, options, error_)) runtime_.reset();
}

GlTestRuntime::~GlTestRuntime() { runtime_.reset(); }

RenderSystem& GlTestRuntime::render() { return *runtime_->system<RenderSystem>(); }

void GlTestRuntime::loadJson(nlohmann::json document) {
    if (!document.contains("scene")) document["scene"] = "Test";
    runtime_->loadSceneFromJson(document, "test scene");
}

void GlTestRuntime::step(int frames) {
    for (int i = 0; i < frames; ++i) runtime_->frame(1.0f / 60.0f);
}

GlTestRuntime::Pixels GlTestRuntime::capture() {
    Pixels p;
    TempDir dir;
    const std::string file = (dir.path() / "frame.png").string();
    std::string error;
    if (render().saveScreenshot(file)) readPng(file, p.width, p.height, p.rgba, error);
    return p;
}
