// The sun's shadows and the choice of lamps: a whole Showcase frame with and without the shadow map
// (GL on the offscreen driver), and preparing a frame of a street with 500 lamps.
#include "BenchRuntime.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

PlatformOptions window(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.headless = false;
    options.width = width;
    options.height = height;
    options.vsync = false;
    return options;
}

// Arg: 1 with shadows, 0 without. At 1280 x 720 most of the time is llvmpipe's shading.
void RenderShowcaseFrame(benchmark::State& state) {
    BenchRuntime bench(window(1280, 720));
    if (!bench.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    bench.runtime->loadSceneNow("Showcase");
    auto& render = *bench.runtime->system<RenderSystem>();
    render.settings().shadows.enabled = state.range(0) != 0;
    for (int i = 0; i < 5; ++i) bench.runtime->frame(1.0f / 60.0f);
    for (auto _ : state) bench.runtime->frame(1.0f / 60.0f);
    state.counters["drawCalls"] = render.stats().drawCalls;
}
BENCHMARK(RenderShowcaseFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 500 lamps along a 2 km street with 300 blocks beside it: culling, batching and the lights of each
// draw, headless.
void RenderStreetOf500Lamps(benchmark::State& state) {
    BenchRuntime bench;
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(
        {{"id", "cam"}, {"name", "Cam"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Camera"}}}}});
    for (int i = 0; i < 500; ++i)
        objects.push_back({{"id", numbered("lamp", i)},
                           {"name", "Lamp"},
                           {"position", {i % 2 ? 6 : -6, 5, (i / 2 - 125) * 8}},
                           {"components", {{{"type", "Light"}, {"range", 12}}}}});
    for (int i = 0; i < 300; ++i)
        objects.push_back(
            {{"id", numbered("block", i)},
             {"name", "Block"},
             {"position", {i % 2 ? 14 : -14, 0, (i / 2) * 6}},
             {"scale", {4, 8, 4}},
             {"components",
              {{{"type", "MeshRenderer"},
                {"mesh", "Box"},
                {"static", true},
                {"material", {{"color", {0.5f, 0.5f, 0.5f + 0.001f * static_cast<float>(i)}}}}}}}});
    bench.runtime->loadSceneFromJson({{"scene", "Street"}, {"objects", objects}}, "bench street");
    auto& render = *bench.runtime->system<RenderSystem>();
    std::size_t lights = 0;
    for (auto _ : state) {
        const RenderFrame& f = render.prepare(1920, 1080);
        lights = f.lights.size();
        benchmark::DoNotOptimize(f.batchLights.data());
    }
    state.counters["frameLights"] = static_cast<double>(lights);
    state.counters["batches"] = render.stats().batches;
}
BENCHMARK(RenderStreetOf500Lamps)->Unit(benchmark::kMicrosecond);

}  // namespace
