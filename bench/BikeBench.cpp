// The ridden bike in the RideTest scene: its physics step and frame hook (with the presentation they
// drive: brake lights, boost, wheel particles, engine sound), and a whole frame around them.
#include "BenchRuntime.h"
#include "bike/BikeControl.h"
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/MemoryStore.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Ride : BenchRuntime {
    BikeControl* bike = nullptr;
    Ride() {
        runtime->loadSceneNow("RideTest");
        bike = runtime->scene().find("Bike1")->getComponent<BikeControl>();
        // Under way, steering, on the throttle: every branch of the step that a ride takes.
        bike->accelFwd = 1;
        bike->steerAmount = 0.4f;
        for (int i = 0; i < 150; ++i) runtime->frame(Clock::kFixedStep);
    }
};

void BikeFixedStep(benchmark::State& state) {
    Ride r;
    for (auto _ : state) r.bike->fixedUpdate();
    state.SetLabel("microseconds per fixed step of one bike");
}
BENCHMARK(BikeFixedStep)->Unit(benchmark::kMicrosecond);

void BikeFrameHook(benchmark::State& state) {
    Ride r;
    for (auto _ : state) r.bike->update();
}
BENCHMARK(BikeFrameHook)->Unit(benchmark::kMicrosecond);

// One fixed step per frame: the whole RideTest frame (five bikes, HUD, camera, physics world).
void BikeRideTestFrame(benchmark::State& state) {
    Ride r;
    for (auto _ : state) r.runtime->frame(Clock::kFixedStep);
}
BENCHMARK(BikeRideTestFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
