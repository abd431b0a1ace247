// Traffic in the city: one AI car's driving step among the city's static colliders, and the yardstick
// for the gameplay step with traffic: a bare Bullet world of the same static city mesh with nine of
// Bullet's raycast vehicles and the six rays of each driver per step.
#include "BenchCity.h"
#include "BenchLevel.h"
#include "BenchRuntime.h"

#include "platform/core/SceneError.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RaycastVehicleReference.h"
#include "state/Constant.h"
#include "traffic/AIContoller.h"
#include "traffic/AIVehicle.h"
#include "traffic/Node.h"
#include "traffic/WaysControl.h"

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace bench_city;

constexpr float kStep = 0.02f;  // seconds
constexpr int kCars = 9;
constexpr LayerMask kCarRays = 12544;  // Player | Vehicle | Human, as the car templates

bool loadCity(benchmark::State& state, BenchRuntime& bench) {
    try {
        bench.runtime->loadSceneNow(kGameplayScene);
        bench.runtime->frame(kStep);
        return true;
    } catch (const SceneError& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

Quat facing(const Vec3& from, const Vec3& to) {
    const Vec3 d = to - from;
    return math::fromEuler({0, std::atan2(d.x, d.z) * math::kRad2Deg, 0});
}

// One traffic car as the templates build it, minus its body: the driver and its ray point.
AIVehicle* addCar(Scene& scene, Node& start) {
    GameObject* root = scene.createObject("AIVehicle");
    GameObject* rayPoint = scene.createObject("RayPoint", &root->transform());
    rayPoint->transform().setLocalPosition(kRayPoint);
    auto* driver = root->addComponent<AIVehicle>();
    driver->vehicleStatus = VehicleStatus::AI;
    driver->forwardSpeed = 12;
    driver->nextNodeDistance = 8;
    driver->raycastPoint = rayPoint->ref();
    driver->layerMask = kCarRays;
    driver->currentNode = start.gameObject().ref();
    driver->nextNode = start.nextNode;
    driver->wayMove = WayMove::Right;
    driver->myStatue = start.nodeState;
    const Vec3 at = start.transform().position();
    root->transform().setPositionAndRotation(at, facing(at, start.nextNode->transform().position()));
    return driver;
}

// Moves the car 12 m/s along its aim, standing in for the car body so the driver meets new waypoints,
// junctions and ray hits as it goes.
void drive(AIVehicle& car) {
    Transform& t = car.transform();
    const GameObject* next = car.nextNode.get();
    if (!next) return;
    const Vec3 at = t.position();
    const Vec3 target = next->transform().position() + t.right() * car.widthDistance;
    if (glm::length(target - at) < 0.01f) return;
    t.setPositionAndRotation(at + glm::normalize(target - at) * (12 * kStep), facing(at, target));
}

void TrafficDriverStep(benchmark::State& state) {
    Constant::levelControllerVar = 5;
    BenchRuntime bench;
    if (!loadCity(state, bench)) return;
    Scene& scene = bench.runtime->scene();
    const std::vector<Node*> starts = startWaypoints(scene);
    if (starts.empty()) {
        state.SkipWithError("the city has no path to start a car on");
        return;
    }
    AIVehicle* car = addCar(scene, *starts.front());
    bench.runtime->frame(kStep);  // its start
    int steps = 0, reached = 0;
    for (auto _ : state) {
        // Every 20 s the car starts over, so every run measures city streets rather than a car that
        // has wandered off or stands at a dead end.
        if (++steps % 1000 == 0) {
            state.PauseTiming();
            scene.destroyImmediate(&car->gameObject());
            car = addCar(scene, *starts[static_cast<std::size_t>(steps / 1000) % starts.size()]);
            bench.runtime->frame(kStep);
            state.ResumeTiming();
        }
        drive(*car);
        const GameObject* before = car->currentNode.get();
        car->fixedUpdate();
        reached += car->currentNode.get() != before;
        benchmark::DoNotOptimize(car->AIAccel);
    }
    state.counters["waypoints_per_min"] = 3000.0 * reached / std::max(steps, 1);
    state.SetLabel("one car, 6 rays, " + std::to_string(starts.size()) + " start waypoints");
}
BENCHMARK(TrafficDriverStep)->Unit(benchmark::kMicrosecond);

void TrafficBareBulletWorld(benchmark::State& state) {
    const StaticCity& city = staticCity();
    if (city.starts.size() < kCars) {
        state.SkipWithError("the city has too few paths for nine cars");
        return;
    }
    RaycastVehicleReference world(city.vertices, city.triangles);
    const auto startOf = [&](int i) {
        return city.starts[static_cast<std::size_t>(i) * city.starts.size() / kCars];
    };
    for (int i = 0; i < kCars; ++i) world.addVehicle(startOf(i), 4, 1500);
    for (int i = 0; i < 50; ++i) world.step(kStep);  // settle
    world.setEngineForce(1200);
    std::vector<std::pair<Vec3, Vec3>> rays;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 400 == 0)
            for (int i = 0; i < kCars; ++i) world.resetVehicle(static_cast<std::size_t>(i), startOf(i));
        world.step(kStep);
        rays.clear();
        for (std::size_t i = 0; i < world.vehicleCount(); ++i) addDriverRays(world.vehiclePosition(i), rays);
        benchmark::DoNotOptimize(world.raycast(rays));
    }
    state.SetLabel("9 raycast vehicles, 54 rays, " + std::to_string(city.triangles.size() / 3) +
                   " triangles");
}
BENCHMARK(TrafficBareBulletWorld)->Unit(benchmark::kMicrosecond);

// The full gameplay fixed step with the bike and eight AI cars in the city (every component's hooks,
// the HUD, the spawner and recycler, the physics with 36 wheels and 48 driver rays), headless, to be
// held against TrafficBareBulletWorld.
void TrafficGameplayStep(benchmark::State& state) {
    BenchLevel level(state, 5);
    if (!level.loaded) return;
    const auto liveCars = [] {
        const AIContoller* manager = AIContoller::manager.get();
        return manager ? manager->currentVehicles : 0;
    };
    for (int i = 0; i < 60 * 90 && liveCars() < 8; ++i) {
        level.runtime->frame(kLevelFrame);
        if (i % 600 == 0) level.keepPlaying();
    }
    if (liveCars() < 8) {
        state.SkipWithError("the city never filled with eight cars");
        return;
    }
    int frames = 0;
    double cars = 0;
    for (auto _ : state) {
        level.runtime->frame(Clock::kFixedStep);
        cars += liveCars();
        if (++frames % 600 == 0) level.keepPlaying();
    }
    state.counters["cars"] = frames ? cars / frames : 0;
    state.counters["frozen"] = level.runtime->clock().timeScale() == 0 ? 1 : 0;
    state.SetLabel("goal: 1.5 x TrafficBareBulletWorld or less");
}
BENCHMARK(TrafficGameplayStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
