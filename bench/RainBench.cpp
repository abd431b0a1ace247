// Rain: the cost of a frame with the game's rain around a moving camera (its particles simulated,
// wrapped into their box, built into streaks and drawn) against the same frame without it.
#include "BenchRuntime.h"
#include "platform/core/Runtime.h"
#include "platform/render/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

PlatformOptions rainOptions(bool window) {
    if (window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.headless = !window;
    options.width = 320;  // small, so llvmpipe's rasterising does not hide the CPU cost
    options.height = 180;
    options.vsync = false;
    return options;
}

struct RainyStreet : BenchRuntime {
    GameObject* camera = nullptr;
    RainyStreet(bool window, bool raining) : BenchRuntime(rainOptions(window)) {
        if (!ok) return;
        runtime->loadSceneFromJson(nlohmann::json::parse(std::string(R"({"scene": "Rain", "objects": [
            {"id": "camera", "name": "Camera", "position": [0, 2.5, 0], "components": [{"type": "Camera"}]},
            {"id": "floor", "name": "Floor", "scale": [40, 1, 40], "components": [{"type": "MeshRenderer", "mesh": "Plane"}]},
            {"id": "rain", "template": "Rain", "parent": "#camera", "active": )") +
                                                         (raining ? "true" : "false") + "}]}"),
                                   "bench rain");
        camera = runtime->scene().find("Camera");
        for (int i = 0; i < 240; ++i) frame();  // the box fills
    }
    void frame() {
        camera->transform().setPosition(camera->transform().position() + Vec3(0.5f, 0, 0));  // 30 m/s
        runtime->frame(1.0f / 60.0f);
    }
    int drops() const {
        const auto* rain = runtime->scene().findObjectOfType<ParticleSystem>();
        return rain ? rain->particleCount() : 0;
    }
};

// Arg: 0 dry, 1 raining. Headless: the simulation alone.
void RainFrameHeadless(benchmark::State& state) {
    RainyStreet street(false, state.range(0) != 0);
    for (auto _ : state) street.frame();
    state.counters["drops"] = street.drops();
}
BENCHMARK(RainFrameHeadless)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole GL frame on the offscreen driver.
void RainFrameGl(benchmark::State& state) {
    RainyStreet street(true, state.range(0) != 0);
    if (!street.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    for (auto _ : state) street.frame();
    state.counters["drops"] = street.drops();
}
BENCHMARK(RainFrameGl)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
