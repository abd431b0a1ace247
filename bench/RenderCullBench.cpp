// Culling alone, as a headless frame does it (every renderer's visible flag, no batches), for growing
// counts of renderers, flat or in six-deep hierarchies, and for a city of static renderers most of
// which lie outside the view.
#include "BenchRuntime.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct Placed {
    Vec3 position;
    bool isStatic;
};

// One headless runtime with a camera at the origin looking along +z (60 degrees, 400 m) and the
// given renderers; `depth` > 1 hangs each run of `depth` renderers one below the other, each where
// the flat set would have it.
struct CullScene : BenchRuntime {
    CullScene(const std::vector<Placed>& placed, int depth) {
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back(
            {{"id", "cam"}, {"name", "Cam"}, {"components", {{{"type", "Camera"}, {"farClipPlane", 400}}}}});
        runtime->loadSceneFromJson({{"scene", "Cull"}, {"objects", objects}}, "bench cull");
        Transform* parent = nullptr;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (depth <= 1 || i % static_cast<std::size_t>(depth) == 0) parent = nullptr;
            GameObject* o = runtime->scene().createObject("Block", parent);
            o->transform().setPosition(placed[i].position);
            auto* r = o->addComponent<MeshRenderer>();
            r->setPrimitive(i % 2 ? Mesh::Primitive::Box : Mesh::Primitive::Sphere);
            r->setStatic(placed[i].isStatic);
            parent = &o->transform();
        }
        runtime->frame(1.0f / 60.0f);
    }
    RenderSystem& render() { return *runtime->system<RenderSystem>(); }
};

// `count` boxes on a square grid 4 m apart centred in front of the camera, about half in view.
std::vector<Placed> grid(int count, bool isStatic) {
    std::vector<Placed> out;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float spacing = 400.0f / static_cast<float>(side);
    for (int i = 0; i < count; ++i) {
        const float x = (static_cast<float>(i % side) - side * 0.5f) * spacing;
        const float z = static_cast<float>(i / side) * spacing + 1.0f;
        out.push_back({{x, static_cast<float>(i % 5), z}, isStatic});
    }
    return out;
}

void runCull(benchmark::State& state, CullScene& scene, int count) {
    for (auto _ : state) benchmark::DoNotOptimize(scene.render().prepare(1920, 1080, false).views.data());
    state.counters["visible"] = scene.render().stats().visibleRenderers;
    state.SetItemsProcessed(state.iterations() * count);
}

// Arg 0: renderers (moving ones, tested one by one); arg 1: hierarchy depth (1: flat).
void RenderCull(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    CullScene scene(grid(count, false), static_cast<int>(state.range(1)));
    runCull(state, scene, count);
}
BENCHMARK(RenderCull)
    ->ArgsProduct({{2000, 8000, 32000}, {1, 6}})
    ->ArgNames({"count", "depth"})
    ->Unit(benchmark::kMicrosecond);

// The worst case for boxes kept between frames: every root moves every frame, so each box is made
// again from its transform (flat: every renderer; deep: every chain below a moved root).
void RenderCullAllMoving(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    CullScene scene(grid(count, false), static_cast<int>(state.range(1)));
    std::vector<Transform*> roots;
    for (GameObject* o : scene.runtime->scene().rootObjects())
        if (o->getComponent<MeshRenderer>()) roots.push_back(&o->transform());
    float step = 0;
    for (auto _ : state) {
        step = step > 0 ? -0.01f : 0.01f;
        for (Transform* t : roots) t->setLocalPosition(t->localPosition() + Vec3(step, 0, 0));
        benchmark::DoNotOptimize(scene.render().prepare(1920, 1080, false).views.data());
    }
    state.counters["visible"] = scene.render().stats().visibleRenderers;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(RenderCullAllMoving)
    ->ArgsProduct({{8000, 32000}, {1, 6}})
    ->ArgNames({"count", "depth"})
    ->Unit(benchmark::kMicrosecond);

// A city: 30,000 renderers on a 2 km square around the camera, which sees a few hundred of them.
std::vector<Placed> city(bool isStatic) {
    std::vector<Placed> out;
    const int side = 173;  // 173² ≈ 30,000
    for (int i = 0; i < side * side; ++i) {
        const float x = (static_cast<float>(i % side) - side * 0.5f) * 11.5f;
        const float z = (static_cast<float>(i / side) - side * 0.5f) * 11.5f;
        out.push_back({{x, static_cast<float>(i % 3), z}, isStatic});
    }
    return out;
}

// The ones of `all` that the camera sees.
std::vector<Placed> visibleOf(const std::vector<Placed>& all) {
    CullScene scene(all, 1);
    std::vector<Placed> out;
    for (MeshRenderer* r : scene.runtime->scene().findObjectsOfType<MeshRenderer>())
        if (r->isVisible()) out.push_back({r->transform().position(), r->isStatic()});
    return out;
}

// Arg: 0 the static city, 1 only the part of it in view (static too), 2 the city as moving renderers.
void RenderCullCity(benchmark::State& state) {
    const std::vector<Placed> all = city(state.range(0) != 2);
    const std::vector<Placed> placed = state.range(0) == 1 ? visibleOf(all) : all;
    CullScene scene(placed, 1);
    runCull(state, scene, static_cast<int>(placed.size()));
    state.SetLabel(state.range(0) == 0   ? "static city"
                   : state.range(0) == 1 ? "visible part alone"
                                         : "moving city");
}
BENCHMARK(RenderCullCity)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
