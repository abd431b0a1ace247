#pragma once

#include "platform/core/Runtime.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RenderSystem;

// The game's platform systems with a real window and GL context on SDL's offscreen driver (Mesa's
// llvmpipe), for tests that check drawn pixels. `available()` is false, with `why()`, on machines
// where no such context can be made; such tests skip.
class GlTestRuntime {
public:
    GlTestRuntime(int width, int height);
    ~GlTestRuntime();

    bool available() const { return context_.systemsReady(); }
    const std::string& why() const { return context_.systemsError(); }
    Runtime& runtime() { return context_.runtime(); }
    RenderSystem& render();

    void loadJson(nlohmann::json document);
    void step(int frames = 1);

    // The last drawn frame as RGBA rows, top first (drawn again from the current state).
    struct Pixels {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        // Channel values at (x, y) from the top left.
        const std::uint8_t* at(int x, int y) const {
            return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        }
    };
    Pixels capture();

private:
    SceneTestContext context_;
};
