// A level of the gameplay scene as a player meets it: the city, the HUD and every panel, the level's
// controllers, traffic from level index 3 on. Its steady riding frame and its restart.
#include "BenchRuntime.h"
#include "bike/BikeCamera.h"
#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "platform/core/SceneError.h"
#include "state/Constant.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char* kGameplayScene = "SmallCity (Touch) 1";
constexpr float kFrame = 1.0f / 60.0f;

// The level loaded, its intro skipped and its objective dismissed as the buttons would, the bike
// under way on the throttle with some steering.
struct Level : BenchRuntime {
    bool loaded = false;
    explicit Level(benchmark::State& state, int level) {
        Constant::restoreInitialValues();
        Constant::levelControllerVar = level;
        try {
            runtime->loadSceneNow(kGameplayScene);
        } catch (const SceneError& e) {
            state.SkipWithError(e.what());
            return;
        }
        loaded = true;
        runtime->frame(kFrame);
        if (auto* results = runtime->scene().findObjectOfType<GameController>()) results->Close();
        if (auto* screen = runtime->scene().findObjectOfType<GamePlayUIController>())
            screen->ObjectiveCancel();
        if (auto* camera = runtime->scene().findObjectOfType<BikeCamera>()) {
            camera->BikeAccelForward(0.6f);
            camera->BikeSteer(0.15f);
        }
        for (int i = 0; i < 180; ++i) runtime->frame(kFrame);
    }
    ~Level() { Constant::restoreInitialValues(); }
};

// One 1/60 s frame of riding (physics steps, every component's hooks, the HUD's layout and texts),
// headless. Level index 5 has traffic; index 0 has none.
void LevelFrameWithHud(benchmark::State& state) {
    Level level(state, static_cast<int>(state.range(0)));
    if (!level.loaded) return;
    for (auto _ : state) level.runtime->frame(kFrame);
    state.counters["objects"] = static_cast<double>(level.runtime->scene().objectCount());
}
BENCHMARK(LevelFrameWithHud)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One physics step of the level on its own: a frame exactly one fixed step long.
void LevelStepWithHud(benchmark::State& state) {
    Level level(state, 5);
    if (!level.loaded) return;
    for (auto _ : state) level.runtime->frame(Clock::kFixedStep);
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
