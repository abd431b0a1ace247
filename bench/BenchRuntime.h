#pragma once

#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/MemoryStore.h"

#include <memory>
#include <optional>
#include <string>

// "V12" from "V" and 12. Appending keeps gcc 12 from a false -Wrestrict warning on "V" + std::string.
inline std::string numbered(const char* prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

// A runtime for benchmarks: every component type, an in-memory store, a quiet console, and the
// platform's systems (headless unless the options say otherwise; none for std::nullopt).
struct BenchRuntime {
    ComponentRegistry registry;
    std::unique_ptr<Runtime> runtime;
    bool ok = true;  // false when the systems could not be made (no offscreen GL context)

    explicit BenchRuntime(std::optional<PlatformOptions> systems = PlatformOptions{}) {
        Log::setConsoleQuiet(true);
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        runtime =
            std::make_unique<Runtime>(registry, Assets(VANTREL_ASSETS_DIR), std::make_unique<MemoryStore>());
        std::string error;
        if (systems) ok = addPlatformSystems(*runtime, *systems, error);
    }
};
