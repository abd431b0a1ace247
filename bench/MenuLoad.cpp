// The menu's loads as a player meets them: the game started cold to the first frame of the menu (the
// splash skipped), and the level list's Play to the first frame the bike can be ridden.
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/SqliteStore.h"
#include "platform/ui/Button.h"
#include "state/Constant.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kGameplayScene = "SmallCity (Touch) 1";
constexpr int kMaxFramesToRide = 120;  // the skip and OK are tapped as soon as they show

// A data folder of its own, removed afterwards.
struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string name = (fs::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(name.data())) path = name;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// The game as App.cpp starts it: every component type, the saved data in `dataDir`, the platform's
// systems (an offscreen window when `window`), the desktop services.
struct Game {
    ComponentRegistry registry;
    std::unique_ptr<Runtime> runtime;
    std::string error;

    Game(const fs::path& dataDir, bool window) {
        registerPlatformTypes(registry);
        registerGameTypes(registry);
        std::unique_ptr<KeyValueStore> store = SqliteStore::open(dataDir);
        runtime = std::make_unique<Runtime>(registry, Assets(VANTREL_ASSETS_DIR), std::move(store));
        PlatformOptions platform;
        platform.headless = !window;
        platform.width = 1280;
        platform.height = 720;
        platform.vsync = false;
        platform.dataDir = dataDir;
        if (!addPlatformSystems(*runtime, platform, error)) return;
        DesktopServiceOptions services;
        services.dataDir = dataDir;
        services.headless = !window;
        addDesktopServices(*runtime, services);
    }
    bool ok() const { return error.empty(); }
    // Taps a widget by its object name as its click would; false when it is not there or not shown.
    bool tap(const std::string& name) {
        GameObject* object = runtime->scene().find(name);
        Button* button = object ? object->getComponent<Button>() : nullptr;
        if (!button || !object->activeInHierarchy()) return false;
        button->click();
        return true;
    }
};

void prepareWindow(const benchmark::State& state) {
    if (state.range(0) != 0) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A first launch: the runtime, its systems and services made, the store opened fresh, "MainMenu"
// loaded and its first frame run (drawn, in a window). Arg: 0 headless, 1 an offscreen window.
void MenuColdStartToFirstFrame(benchmark::State& state) {
    Log::setConsoleQuiet(true);
    prepareWindow(state);
    for (auto _ : state) {
        DataFolder data;
        Constant::restoreInitialValues();
        const Clock::time_point start = Clock::now();
        auto game = std::make_unique<Game>(data.path, state.range(0) != 0);
        if (!game->ok()) {
            state.SkipWithError(("no platform systems: " + game->error).c_str());
            return;
        }
        try {
            game->runtime->loadSceneNow(kMenuScene);
        } catch (const SceneError& e) {
            state.SkipWithError(e.what());
            return;
        }
        game->runtime->frame(kFrame);
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        game.reset();  // the shutdown is no part of the start
    }
    Constant::restoreInitialValues();
    state.SetLabel("goal: 400 ms or less");
}
BENCHMARK(MenuColdStartToFirstFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

// From the level list's Play tap in the menu to the first frame the bike can be ridden: the load at
// the end of the tap's frame, the gameplay scene's first frame, then the intro's skip and the
// objective's OK tapped as soon as each shows, up to the first frame with the clock running at time
// scale 1. The counter firstFrameMs is the tap to the gameplay scene's first frame. A returning
// player: the notice confirmed, the navigation cache warm. Arg: 0 headless, 1 an offscreen window.
void MenuToGameplayFirstRidingFrame(benchmark::State& state) {
    Log::setConsoleQuiet(true);
    prepareWindow(state);
    DataFolder data;
    Game game(data.path, state.range(0) != 0);
    if (!game.ok()) {
        state.SkipWithError(("no platform systems: " + game.error).c_str());
        return;
    }
    game.runtime->prefs().setInt("GDRPEnable", 1);
    game.runtime->prefs().setInt("ControlModeChoice", 0);
    // The menu loaded afresh and walked to the level list with level 1 chosen; false (with the error
    // set on the state) when a page is missing.
    auto toLevelList = [&]() {
        Constant::restoreInitialValues();
        try {
            game.runtime->loadSceneNow(kMenuScene);
        } catch (const SceneError& e) {
            state.SkipWithError(e.what());
            return false;
        }
        for (int i = 0; i < 30; ++i) game.runtime->frame(kFrame);
        for (const char* page : {"MainMenuPlayButton", "BikeSelectionNextButton", "Level1"}) {
            if (!game.tap(page)) {
                state.SkipWithError((std::string("the menu shows no ") + page).c_str());
                return false;
            }
            for (int i = 0; i < 3; ++i) game.runtime->frame(kFrame);
        }
        return true;
    };
    // The first gameplay load of a data folder builds its navigation cache: not a player's everyday
    // load.
    try {
        game.runtime->loadSceneNow(kGameplayScene);
        game.runtime->frame(kFrame);
    } catch (const SceneError& e) {
        state.SkipWithError(e.what());
        return;
    }
    double firstFrame = 0;
    int framesToRide = 0;
    for (auto _ : state) {
        if (!toLevelList()) return;
        const Clock::time_point start = Clock::now();
        if (!game.tap("LevelPlayButton")) {
            state.SkipWithError("the level list shows no LevelPlayButton");
            return;
        }
        game.runtime->frame(kFrame);  // the load happens at the end of this frame
        game.runtime->frame(kFrame);
        if (game.runtime->scene().name() != kGameplayScene) {
            state.SkipWithError("Play did not load the gameplay scene");
            return;
        }
        firstFrame += millisecondsSince(start);
        const std::string ok = "ObjectiveOk" + std::to_string(Constant::levelControllerVar);
        int frames = 0;
        bool dismissed = false;  // the objective's OK was tapped: the next frame rides
        while (frames < kMaxFramesToRide) {
            if (!game.tap("IntroSkip") && game.tap(ok)) dismissed = true;
            game.runtime->frame(kFrame);
            ++frames;
            if (dismissed && Constant::time && game.runtime->clock().timeScale() == 1) break;
        }
        if (!dismissed) {
            state.SkipWithError("the objective's OK never showed");
            return;
        }
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        framesToRide += frames;
    }
    const double measured = static_cast<double>(state.iterations());
    if (measured > 0) {
        state.counters["firstFrameMs"] = firstFrame / measured;
        state.counters["framesToRide"] = framesToRide / measured;
    }
    Constant::restoreInitialValues();
    state.SetLabel("goal: 1 s or less");
}
BENCHMARK(MenuToGameplayFirstRidingFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

}  // namespace
