// Renderer: the CPU cost of a frame with 2,000 mesh renderers (a city of blocks), culled and batched,
// headless and through the GL backend, and the draw calls it takes.
#include "BenchRuntime.h"
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/MemoryStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kRenderers = 2000;

PlatformOptions cityOptions(bool window) {
    if (window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.headless = !window;
    options.width = 320;  // small, so llvmpipe's rasterising does not hide the CPU cost of the frame
    options.height = 180;
    options.vsync = false;
    return options;
}

struct City : BenchRuntime {
    // Blocks on a 50 × 40 grid, 4 m apart, seen by a camera above one corner; `materials` colours.
    City(bool window, int materials) : BenchRuntime(cityOptions(window)) {
        if (!ok) return;
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back({{"id", "cam"},
                           {"name", "Cam"},
                           {"position", {-10, 40, -10}},
                           {"rotation", {35, 45, 0}},
                           {"components", {{{"type", "Camera"}, {"farClipPlane", 400}}}}});
        for (int i = 0; i < kRenderers; ++i) {
            const int m = i % materials;
            const float shade = static_cast<float>(m) / static_cast<float>(materials);
            objects.push_back(
                {{"id", fmt::format("b{}", i)},
                 {"name", "Block"},
                 {"position", {(i % 50) * 4, 2 + (i % 7), (i / 50) * 4}},
                 {"scale", {3, 4 + (i % 7) * 2, 3}},
                 {"components",
                  {{{"type", "MeshRenderer"},
                    {"mesh", i % 2 ? "Box" : "Cylinder"},
                    {"material", {{"color", {0.5f + shade * 0.5f, 0.5f, 1 - shade * 0.5f}}}}}}}});
        }
        runtime->loadSceneFromJson({{"scene", "City"}, {"objects", objects}}, "bench city");
        runtime->frame(1.0f / 60.0f);
    }
    RenderSystem& render() { return *runtime->system<RenderSystem>(); }
};

void report(benchmark::State& state, RenderSystem& r) {
    state.counters["visible"] = r.stats().visibleRenderers;
    state.counters["batches"] = r.stats().batches;
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

// Culling and batching alone, as every headless frame does it. Arg: distinct materials.
void RenderCullAndBatch2000(benchmark::State& state) {
    City city(false, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(city.render().prepare(1920, 1080).instances.data());
    report(state, city.render());
}
BENCHMARK(RenderCullAndBatch2000)->Arg(8)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A whole GL frame on the offscreen driver (culling, batching, uploads, draw submission, swap).
void RenderGlFrame2000(benchmark::State& state) {
    City city(true, static_cast<int>(state.range(0)));
    if (!city.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    for (auto _ : state) city.runtime->frame(1.0f / 60.0f);
    report(state, city.render());
}
BENCHMARK(RenderGlFrame2000)->Arg(8)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
