// Runtime core: the cost of a frame full of behaviours, and of creating and destroying objects
// from a template.
#include "BenchRuntime.h"
#include "game/GameTypes.h"
#include "platform/PlatformTypes.h"
#include "platform/core/Behaviour.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/services/MemoryStore.h"

#include <benchmark/benchmark.h>

namespace {

// Typical per-frame work of a small game behaviour: read its transform, move a little, keep a sum.
class Spinner : public Behaviour {
public:
    float speed = 30;  // degrees per second
    float travelled = 0;
    Ref<GameObject> partner;
    void describe(Fields& f) override { f("speed", speed)("partner", partner); }
    void update() override {
        const float step = speed * clock().deltaTime();
        transform().rotate({0, step, 0});
        travelled += step;
    }
    void fixedUpdate() override { transform().translate({0, 0, 0.01f}); }
};

// The core alone: no platform systems, so the figures are the object model's and the scheduler's.
struct Bench : BenchRuntime {
    Bench() : BenchRuntime(std::nullopt) {
        registry.add<Spinner>("Spinner");
        runtime->loadSceneFromJson({{"scene", "Bench"}, {"objects", nlohmann::json::array()}}, "bench");
    }
};

void CoreFrameWith1000Behaviours(benchmark::State& state) {
    Bench b;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = b.runtime->scene().createObject("spinner " + std::to_string(i));
        o->addComponent<Spinner>();
    }
    b.runtime->frame(1.0f / 60.0f);
    for (auto _ : state) b.runtime->frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CoreFrameWith1000Behaviours)->Unit(benchmark::kMicrosecond);

// Arg 0: behaviours; arg 1: how deep each spins inside a chain of parents that spin too (1: flat).
void CoreFrameWithNBehaviours(benchmark::State& state) {
    Bench b;
    const auto count = static_cast<int>(state.range(0));
    const auto depth = static_cast<int>(state.range(1));
    Transform* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % depth == 0) parent = nullptr;
        GameObject* o = b.runtime->scene().createObject("spinner " + std::to_string(i), parent);
        o->transform().setLocalPosition({0, 0, 1});
        o->addComponent<Spinner>();
        parent = &o->transform();
    }
    b.runtime->frame(1.0f / 60.0f);
    for (auto _ : state) b.runtime->frame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CoreFrameWithNBehaviours)
    ->ArgsProduct({{1000, 8000, 32000}, {1, 6}})
    ->ArgNames({"count", "depth"})
    ->Unit(benchmark::kMicrosecond);

void CoreTemplate10000CreateDestroy(benchmark::State& state) {
    Bench b;
    nlohmann::json objects = nlohmann::json::parse(R"([
        {"id": "root", "name": "Car", "tag": "Vehicle", "components": [{"type": "Spinner", "partner": "#wheel"}],
         "children": [{"id": "wheel", "name": "Wheel", "position": [0.8, 0.3, 1.2]}]}
    ])");
    Template car("Car", "bench", objects);
    for (auto _ : state) {
        std::vector<GameObject*> made;
        made.reserve(10000);
        for (int i = 0; i < 10000; ++i)
            made.push_back(b.runtime->scene().instantiate(car, Vec3(i, 0, 0), Quat(1, 0, 0, 0)));
        for (GameObject* o : made) b.runtime->scene().destroy(o);
        b.runtime->frame(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(CoreTemplate10000CreateDestroy)->Unit(benchmark::kMillisecond);

}  // namespace
