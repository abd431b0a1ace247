// Frame pacing: frames of the ride test on a window of SDL's offscreen driver with the CPU held at
// most two frames ahead of the GPU (the game's setting) and without a bound, and what the process's
// memory does per frame either way.
#include "BenchRuntime.h"
#include "platform/window/SdlWindowSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

// Resident memory now, kilobytes (0 where the system does not say).
double residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void WindowFramesInFlight(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions options;
    options.headless = false;
    options.width = 1280;
    options.height = 720;
    options.vsync = false;
    BenchRuntime bench(options);
    if (!bench.ok) {
        state.SkipWithError("no offscreen GL context on this machine");
        return;
    }
    bench.runtime->loadSceneNow("RideTest");
    bench.runtime->system<SdlWindowSystem>()->frameFences().setFramesInFlight(
        static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) bench.runtime->frame(1.0f / 60.0f);
    const double before = residentKb();
    for (auto _ : state) bench.runtime->frame(1.0f / 60.0f);
    state.counters["residentKbPerFrame"] = (residentKb() - before) / static_cast<double>(state.iterations());
}

}  // namespace

// 0: no bound, as the loop was before frames were fenced.
BENCHMARK(WindowFramesInFlight)->Arg(2)->Arg(0)->Iterations(240)->Unit(benchmark::kMillisecond);
