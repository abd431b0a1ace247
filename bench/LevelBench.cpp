// A level of the gameplay scene as a player meets it: the city, the HUD and every panel, the level's
// controllers, traffic from level index 3 on. Its steady riding frame and its restart.
#include "BenchLevel.h"

#include <benchmark/benchmark.h>

namespace {

constexpr float kFrame = kLevelFrame;
using Level = BenchLevel;

// One 1/60 s frame of riding (physics steps, every component's hooks, the HUD's layout and texts),
// headless. Level index 5 has traffic; index 0 has none.
void LevelFrameWithHud(benchmark::State& state) {
    Level level(state, static_cast<int>(state.range(0)));
    if (!level.loaded) return;
    int frames = 0;
    for (auto _ : state) {
        level.runtime->frame(kFrame);
        if (++frames % 600 == 0) level.keepPlaying();
    }
    state.counters["frozen"] = level.runtime->clock().timeScale() == 0 ? 1 : 0;
    state.counters["objects"] = static_cast<double>(level.runtime->scene().objectCount());
}
BENCHMARK(LevelFrameWithHud)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One physics step of the level on its own: a frame exactly one fixed step long.
void LevelStepWithHud(benchmark::State& state) {
    Level level(state, 5);
    if (!level.loaded) return;
    int frames = 0;
    for (auto _ : state) {
        level.runtime->frame(Clock::kFixedStep);
        if (++frames % 600 == 0) level.keepPlaying();
    }
    state.counters["frozen"] = level.runtime->clock().timeScale() == 0 ? 1 : 0;
}
BENCHMARK(LevelStepWithHud)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A restart from the panels: the scene asked for while the level runs, loaded at the end of that
// frame, and the first frame of the new attempt stepped.
void LevelRestart(benchmark::State& state) {
    Level level(state, 5);
    if (!level.loaded) return;
    for (auto _ : state) {
        level.runtime->loadScene(kGameplayScene);
        level.runtime->frame(kFrame);
        level.runtime->frame(kFrame);
    }
    state.SetLabel("goal: 150 ms or less");
}
BENCHMARK(LevelRestart)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
