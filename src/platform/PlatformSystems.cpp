#include "platform/PlatformSystems.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"
#include "platform/window/Display.h"
#include "platform/window/SdlWindowSystem.h"

bool addPlatformSystems(Runtime& runtime, const PlatformOptions& options, std::string& error) {
    Display& display = runtime.addSystem(std::make_unique<Display>());
    display.width = options.width;
    display.height = options.height;

    // Input devices come first: they clear last frame's presses before the window reads new events.

    if (!options.headless) {
        auto window = SdlWindowSystem::open(runtime, "Vantrel", options.width, options.height, error);
        if (!window) return false;
        runtime.addSystem(std::move(window));
    }

    // Then physics, audio, the UI and, last, the renderer (which draws the UI's list).
    runtime.addSystem(AudioSystem::create(runtime, options.headless));
    return true;
}
