#pragma once

// A level of the gameplay scene as a player meets it, for benchmarks that measure its frames.
#include "BenchRuntime.h"
#include "bike/BikeCamera.h"
#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "platform/core/SceneError.h"
#include "platform/ui/Image.h"
#include "state/Constant.h"

#include <benchmark/benchmark.h>

inline constexpr const char* kGameplayScene = "SmallCity (Touch) 1";
inline constexpr float kLevelFrame = 1.0f / 60.0f;

// The level loaded, its intro skipped and its objective dismissed as the buttons would, the bike
// under way on the throttle with some steering.
struct BenchLevel : BenchRuntime {
    bool loaded = false;
    BenchLevel(benchmark::State& state, int level) {
        Constant::restoreInitialValues();
        Constant::levelControllerVar = level;
        try {
            runtime->loadSceneNow(kGameplayScene);
        } catch (const SceneError& e) {
            state.SkipWithError(e.what());
            return;
        }
        loaded = true;
        runtime->frame(kLevelFrame);
        if (auto* results = runtime->scene().findObjectOfType<GameController>()) results->Close();
        if (auto* screen = runtime->scene().findObjectOfType<GamePlayUIController>())
            screen->ObjectiveCancel();
        if (auto* camera = runtime->scene().findObjectOfType<BikeCamera>()) {
            camera->BikeAccelForward(0.6f);
            camera->BikeSteer(0.15f);
        }
        for (int i = 0; i < 180; ++i) runtime->frame(kLevelFrame);
    }
    ~BenchLevel() { Constant::restoreInitialValues(); }

    // Keeps the attempt going through a long measurement: a full battery and time left, so the
    // frames measured are riding ones and not those of a scene frozen on its fail panel.
    void keepPlaying() {
        if (auto* screen = runtime->scene().findObjectOfType<GamePlayUIController>()) {
            if (screen->healthh) screen->healthh->setFillAmount(1);
            screen->TimeLeft = 100;
        }
    }
};
