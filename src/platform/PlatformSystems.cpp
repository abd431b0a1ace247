/*
 * Builds the set of systems that a run of the game needs, and can take a picture even from a run
 * without a renderer. The order of the addSystem calls is the order of work within a frame, so
 * moving one changes what the later ones see. Headless runs get the same simulation systems, but
 * no window, render backend or developer overlay. The screenshot function fills that gap with a
 * temporary window and backend.
 */
#include "platform/PlatformSystems.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/overlay/DeveloperOverlay.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "platform/window/SdlWindowSystem.h"

#include <SDL.h>

bool addPlatformSystems(Runtime& runtime, const PlatformOptions& options, std::string& error) {
    Display& display = runtime.addSystem(std::make_unique<Display>());
    PlatformOptions sized = options;
    // A window works out the sides it is not given (0); a headless screen needs both.
    const bool windowPicks = !options.headless && options.width >= 0 && options.height >= 0;
    if (!windowPicks && (sized.width <= 0 || sized.height <= 0)) {
        Log::error("a window of {} x {} pixels is empty; using 1280 x 720", options.width, options.height);
        sized.width = 1280;
        sized.height = 720;
    }
    display.width = sized.width;
    display.height = sized.height;

    // Input devices come first: they clear last frame's presses before the window reads new events.
    InputSystem& input = runtime.addSystem(std::make_unique<InputSystem>(runtime));

    SdlWindowSystem* window = nullptr;
    if (!options.headless) {
        SdlWindowSystem::Settings settings;
        settings.width = sized.width;
        settings.height = sized.height;
        settings.vsync = options.vsync;
        settings.rememberPlacement = options.rememberWindow;
        auto opened = SdlWindowSystem::open(runtime, settings, error);
        // The display and input systems are already in the runtime at this point and stay there
        // after a failure.
        if (!opened) return false;
        window = &runtime.addSystem(std::move(opened));
        input.connectWindow(*window);
    }
    // Comes after the window so that it follows the reading of the frame's new events; headless,
    // it directly follows the input system.
    runtime.addSystem(std::make_unique<InputEventsRead>(input));

    // Then physics, navigation, audio, the UI and, last, the renderer (which draws the UI's list).
    runtime.addSystem(std::make_unique<PhysicsSystem>(runtime));
    // The empty case is kept apart because an empty path joined with "navmesh" would give a
    // relative folder in the working directory instead of no cache.
    NavigationSystem& navigation = runtime.addSystem(std::make_unique<NavigationSystem>(
        options.dataDir.empty() ? std::filesystem::path() : options.dataDir / "navmesh"));
    runtime.addSystem(std::make_unique<NavCrowd>(navigation));
    runtime.addSystem(AudioSystem::create(runtime, options.headless));
    UiSystem& ui = runtime.addSystem(std::make_unique<UiSystem>(runtime));
    std::unique_ptr<RenderBackend> backend;
    // Headless leaves the backend null. The render system still exists, and
    // savePlatformScreenshot() tells the two cases apart with hasBackend().
    if (window) backend = std::make_unique<GlRenderer>(runtime.assets().root());
    RenderSystem& render = runtime.addSystem(std::make_unique<RenderSystem>(runtime, std::move(backend)));
    render.setUiSource(&ui);
    if (window) {
        // The callbacks hold a plain pointer and a reference, so window and render system must
        // both live as long as either callback can be called.
        render.setPresent([window] { window->swapBuffers(); });
        window->setContextLostHandler([&render] { render.contextLost(); });
        auto& overlay = runtime.addSystem(std::make_unique<DeveloperOverlay>(runtime, *window));
        window->addEventSink(&overlay);
        render.setOverlay(&overlay);
        overlay.setShown(options.overlay);
        overlay.setWorldViewsShown(options.overlay);
    }
    return true;
}

bool savePlatformScreenshot(Runtime& runtime, const PlatformOptions& options, const std::string& path) {
    RenderSystem* render = runtime.system<RenderSystem>();
    if (!render) return false;
    if (render->hasBackend()) return render->saveScreenshot(path);
    // SDL reads this hint when its video part is initialised, so it has to be set before the
    // window is opened.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SdlWindowSystem::Settings settings;
    const Display* display = runtime.system<Display>();  // the size the run had, an empty one replaced
    settings.width = display ? display->width : options.width;
    settings.height = display ? display->height : options.height;
    std::string error;
    auto window = SdlWindowSystem::open(runtime, settings, error);
    if (!window) {
        Log::error("cannot write the screenshot \"{}\": no offscreen renderer ({})", path, error);
        return false;
    }
    // Made only after the window is open, since OpenGL work needs the context that comes with it.
    render->setBackend(std::make_unique<GlRenderer>(runtime.assets().root()));
    const bool saved = render->saveScreenshot(path);
    render->setBackend(nullptr);  // while its context still exists
    return saved;
}
