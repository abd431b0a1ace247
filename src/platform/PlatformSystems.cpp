#include "platform/PlatformSystems.h"

#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "platform/window/SdlWindowSystem.h"

bool addPlatformSystems(Runtime& runtime, const PlatformOptions& options, std::string& error) {
    Display& display = runtime.addSystem(std::make_unique<Display>());
    display.width = options.width;
    display.height = options.height;

    // Input devices come first: they clear last frame's presses before the window reads new events.
    InputSystem& input = runtime.addSystem(std::make_unique<InputSystem>(runtime));

    if (!options.headless) {
        auto window = SdlWindowSystem::open(runtime, "Vantrel", options.width, options.height, error);
        if (!window) return false;
        input.connectWindow(*window);
        runtime.addSystem(std::move(window));
    }
    runtime.addSystem(std::make_unique<InputEventsRead>(input));

    // Then physics, audio, the UI and, last, the renderer (which draws the UI's list).
    runtime.addSystem(std::make_unique<UiSystem>(runtime));
    return true;
}
