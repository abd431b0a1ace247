// People in the city: eight skinned pedestrians sampled and posed by their animators, and the full
// gameplay fixed step with the bike, eight cars and eight pedestrians against a bare Bullet world of
// the same static city with the same bodies (nine raycast vehicles with their drivers' rays, eight
// kinematic walker capsules moved at walking pace with one ground ray each).
#include "BenchCity.h"
#include "BenchLevel.h"
#include "BenchRuntime.h"

#include "platform/anim/Animator.h"
#include "platform/core/SceneError.h"
#include "platform/physics/RaycastVehicleReference.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "traffic/AIContoller.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace bench_city;

constexpr float kStep = 0.02f;  // seconds
constexpr int kPeople = 8;
constexpr float kWalk = 1.4f;  // m/s

// Eight pedestrians in a row, two of each look, each with its animator, walking in place at
// different paces: per iteration every animator evaluates one step (graph, blend of the walk clips,
// the limbs) and every renderer takes its skinning matrices.
void PeopleSkinnedPose(benchmark::State& state) {
    BenchRuntime bench;
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < kPeople; ++i)
        objects.push_back(
            {{"id", numbered("p", i)},
             {"name", numbered("Pedestrian", i)},
             {"position", {i * 1.5, 0, 0}},
             {"components",
              nlohmann::json::array(
                  {{{"type", "SkinnedMeshRenderer"},
                    {"model", numbered("characters/Pedestrian", 1 + i % 4) + ".glb"}},
                   {{"type", "Animator"}, {"controller", "characters/Pedestrian.anim.json"}}})}});
    try {
        bench.runtime->loadSceneFromJson({{"scene", "PeopleBench"}, {"objects", objects}}, "PeopleBench");
    } catch (const SceneError& e) {
        state.SkipWithError(e.what());
        return;
    }
    bench.runtime->frame(kStep);
    std::vector<Animator*> animators = bench.runtime->scene().findObjectsOfType<Animator>();
    std::vector<SkinnedMeshRenderer*> renderers =
        bench.runtime->scene().findObjectsOfType<SkinnedMeshRenderer>();
    if (animators.size() != kPeople || renderers.size() != kPeople || !animators.front()->isValid()) {
        state.SkipWithError("the pedestrian models or their animation graph could not be had");
        return;
    }
    std::vector<Mat4> matrices;
    std::size_t joints = 0;
    int steps = 0;
    for (auto _ : state) {
        const float t = static_cast<float>(++steps) * kStep;
        for (int i = 0; i < kPeople; ++i) {
            Animator& a = *animators[static_cast<std::size_t>(i)];
            a.setFloat("Forward", 0.5f + 0.4f * std::sin(t * 0.3f + static_cast<float>(i)));
            a.setFloat("Turn", 0.3f * std::sin(t * 0.7f + static_cast<float>(i)));
            a.evaluate(kStep);
            renderers[static_cast<std::size_t>(i)]->jointMatrices(matrices);
            joints = matrices.size();
            benchmark::DoNotOptimize(matrices.data());
        }
    }
    state.counters["joints"] = static_cast<double>(joints);
    state.SetLabel("8 characters, graph + blend + IK + skinning matrices");
}
BENCHMARK(PeopleSkinnedPose)->Unit(benchmark::kMicrosecond);

void PeopleBareBulletWorld(benchmark::State& state) {
    const StaticCity& city = staticCity();
    if (city.starts.size() < 9 || city.sidewalk.size() < kPeople) {
        state.SkipWithError("the city has too few paths or no walking surface");
        return;
    }
    RaycastVehicleReference world(city.vertices, city.triangles);
    const auto startOf = [&](int i) {
        return city.starts[static_cast<std::size_t>(i) * city.starts.size() / 9];
    };
    world.addVehicle(startOf(0), 2, 200);  // the bike
    for (int i = 1; i < 9; ++i) world.addVehicle(startOf(i), 4, 1500);
    std::vector<Vec3> homes;
    for (int i = 0; i < kPeople; ++i) {
        homes.push_back(city.sidewalk[static_cast<std::size_t>(i) * city.sidewalk.size() / kPeople]);
        world.addKinematicCapsule(homes.back(), 0.3f, 1.8f);
    }
    for (int i = 0; i < 50; ++i) world.step(kStep);  // settle
    world.setEngineForce(1200);
    std::vector<std::pair<Vec3, Vec3>> rays;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 400 == 0)
            for (int i = 0; i < 9; ++i) world.resetVehicle(static_cast<std::size_t>(i), startOf(i));
        // Walkers pace 4 m to and fro along their sidewalk.
        const float offset = 2.0f * std::sin(static_cast<float>(steps) * kStep * kWalk / 2.0f);
        for (int i = 0; i < kPeople; ++i)
            world.moveKinematic(static_cast<std::size_t>(i),
                                homes[static_cast<std::size_t>(i)] + Vec3(offset, 0, 0));
        world.step(kStep);
        rays.clear();
        for (std::size_t i = 1; i < world.vehicleCount(); ++i) addDriverRays(world.vehiclePosition(i), rays);
        for (int i = 0; i < kPeople; ++i) {
            const Vec3 feet = homes[static_cast<std::size_t>(i)] + Vec3(offset, 0, 0);
            rays.push_back({feet + Vec3(0, 0.25f, 0), feet - Vec3(0, 0.1f, 0)});
        }
        benchmark::DoNotOptimize(world.raycast(rays));
    }
    state.SetLabel("bike + 8 raycast cars, 8 kinematic capsules, 56 rays, " +
                   std::to_string(city.triangles.size() / 3) + " triangles");
}
BENCHMARK(PeopleBareBulletWorld)->Unit(benchmark::kMicrosecond);

// The full gameplay fixed step of level index 5 once the spawner has filled the city with eight cars
// and eight pedestrians (every component's hooks, the HUD, the spawner and recyclers, the crowd, the
// animators, the physics), headless, to be held against PeopleBareBulletWorld.
void PeopleGameplayStep(benchmark::State& state) {
    BenchLevel level(state, 5);
    if (!level.loaded) return;
    const auto live = [] {
        const AIContoller* manager = AIContoller::manager.get();
        return manager ? std::pair{manager->currentVehicles, manager->currentHumans} : std::pair{0, 0};
    };
    for (int i = 0; i < 60 * 240 && (live().first < 8 || live().second < kPeople); ++i) {
        level.runtime->frame(kLevelFrame);
        if (i % 600 == 0) level.keepPlaying();
    }
    // Pedestrians come one every two seconds at most and go once out of reach, so the count swings;
    // the counters say how many were there on average.
    if (live().first < 8 || live().second < kPeople / 2) {
        state.SkipWithError("the city never filled with eight cars and some pedestrians");
        return;
    }
    int frames = 0;
    double cars = 0, people = 0;
    for (auto _ : state) {
        level.runtime->frame(Clock::kFixedStep);
        cars += live().first;
        people += live().second;
        if (++frames % 600 == 0) level.keepPlaying();
    }
    state.counters["cars"] = frames ? cars / frames : 0;
    state.counters["people"] = frames ? people / frames : 0;
    state.counters["frozen"] = level.runtime->clock().timeScale() == 0 ? 1 : 0;
    state.SetLabel("goal: 1.5 x PeopleBareBulletWorld or less");
}
BENCHMARK(PeopleGameplayStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
