#include "BenchRuntime.h"

#include "platform/core/SceneError.h"
#include "state/Constant.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kGameplayScene = "SmallCity (Touch) 1";

// Loads the gameplay scene by name, as the game does when a level starts; false (with the reason on
// the benchmark) when it cannot.
bool loadCity(benchmark::State& state, BenchRuntime& bench) {
    try {
        bench.runtime->loadSceneNow(kGameplayScene);
        return true;
    } catch (const SceneError& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

// The first load in a fresh runtime: the scene, its includes and templates read and parsed, every
// object built and woken. Run it alone (--benchmark_filter=CitySceneLoadCold) for a cold file cache;
// the process keeps decoded models across runtimes.
void CitySceneLoadCold(benchmark::State& state) {
    Constant::levelControllerVar = 5;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchRuntime>();
        state.ResumeTiming();
        if (!loadCity(state, *bench)) break;
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(CitySceneLoadCold)->Unit(benchmark::kMillisecond)->Iterations(1);

// A restart or next level: the same scene loaded again in the same process.
void CitySceneLoadWarm(benchmark::State& state) {
    Constant::levelControllerVar = 5;
    BenchRuntime bench;
    if (!loadCity(state, bench)) return;
    bench.runtime->frame(1.0f / 60.0f);
    for (auto _ : state) {
        if (!loadCity(state, bench)) break;
    }
    state.counters["objects"] = static_cast<double>(bench.runtime->scene().objectCount());
}
BENCHMARK(CitySceneLoadWarm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
