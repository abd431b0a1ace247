// Physics: one fixed step of a city-sized world (a 500 x 500 m ground of blocks, 21,000 triangles)
// with one two-wheeled and eight four-wheeled bodies driving and 60 ray casts, against the same world
// built on Bullet's own raycast vehicle; and the cost of trigger volumes over the static mesh.
#include "BenchRuntime.h"
#include "game/GameTypes.h"
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RaycastVehicleReference.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/services/MemoryStore.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// 40 cells of 12.5 m cover the 500 m of ground, so a change to either constant has to keep that
// product.
constexpr float kCell = 12.5f;  // one block and its road, metres
constexpr int kBlocks = 40;     // per side

struct CityMesh {
    std::vector<Vec3> vertices;
    // Three indices into vertices per triangle.
    std::vector<std::uint32_t> triangles;
};

// A 50 x 50 grid of ground quads and 40 x 40 blocks of five faces each.
const CityMesh& cityMesh() {
    // Built once and shared by all the worlds, so generating it is never part of a timed step.
    static const CityMesh mesh = [] {
        CityMesh m;
        // Splits the corners into triangles a b c and a c d. They must be passed so that (b - a) x
        // (c - a) points outwards: up for ground and roofs, away from the block for walls. Quads
        // share no vertices.
        auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
            // Taken before the insert, so it is the index of corner a.
            const auto i = static_cast<std::uint32_t>(m.vertices.size());
            m.vertices.insert(m.vertices.end(), {a, b, c, d});
            m.triangles.insert(m.triangles.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
        };
        const int n = 50;
        const float s = 500.0f / n;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const float x0 = -250 + x * s, z0 = -250 + z * s;
                quad({x0, 0, z0}, {x0, 0, z0 + s}, {x0 + s, 0, z0 + s}, {x0 + s, 0, z0});
            }
        for (int bz = 0; bz < kBlocks; ++bz)
            for (int bx = 0; bx < kBlocks; ++bx) {
                // The block is 8 m wide in a 12.5 m cell, which leaves a road of 4.5 m between
                // neighbours. The first block is centred at -243.75 and spans -247.75 to -239.75.
                const float cx = -250 + (bx + 0.5f) * kCell, cz = -250 + (bz + 0.5f) * kCell, h = 6;
                const float x0 = cx - 4, x1 = cx + 4, z0 = cz - 4, z1 = cz + 4;
                // The roof, then the four walls. With no floor face, 2,500 ground quads and 8,000
                // block quads make the 21,000 triangles.
                quad({x0, h, z0}, {x0, h, z1}, {x1, h, z1}, {x1, h, z0});
                quad({x0, 0, z0}, {x0, h, z0}, {x1, h, z0}, {x1, 0, z0});
                quad({x1, 0, z1}, {x1, h, z1}, {x0, h, z1}, {x0, 0, z1});
                quad({x0, 0, z1}, {x0, h, z1}, {x0, h, z0}, {x0, 0, z0});
                quad({x1, 0, z0}, {x1, h, z0}, {x1, h, z1}, {x1, 0, z1});
            }
        return m;
    }();
    return mesh;
}

// Road centre lines run along z at x = -250 + k * kCell.
Vec3 roadStart(int i) { return {-250 + (8 + i * 3) * kCell, 0.6f, -200.0f + i * 7}; }

std::vector<std::pair<Vec3, Vec3>> rays() {
    std::vector<std::pair<Vec3, Vec3>> out;
    for (int i = 0; i < 60; ++i) {
        // Multiplying by 37 and 53 and wrapping at 480 scatters the points without a random
        // generator, so both worlds cast the same rays. Ray 1 starts at x = -203, z = -187.
        const float x = -240 + (i * 37 % 480), z = -240 + (i * 53 % 480);
        if (i % 2)
            out.push_back({{x, 20, z}, {x, -1, z}});  // down onto roofs and roads
        else
            out.push_back({{x, 1, z}, {x + 40, 1, z + 10}});  // along the street into blocks
    }
    return out;
}

// A child object of the given parent; at is the wheel's place relative to the body.
json wheel(const std::string& parent, const std::string& id, Vec3 at) {
    return {{"id", id},
            {"name", id},
            {"parent", "#" + parent},
            {"position", {at.x, at.y, at.z}},
            {"components", json::array({{{"type", "WheelCollider"},
                                         {"radius", 0.3},
                                         {"mass", 20},
                                         {"suspensionDistance", 0.2},
                                         {"suspensionSpring", {{"spring", 35000}, {"damper", 4000}}}}})}};
}

struct PhysicsWorld : BenchRuntime {
    std::vector<WheelCollider*> wheels;
    PhysicsSystem* physics = nullptr;
    int steps = 0;

    // The number of trigger volumes is the one thing that varies between worlds.
    explicit PhysicsWorld(int triggers) {
        json objects = json::array();
        // The collider is declared without a mesh; its triangles are set after loading.
        objects.push_back(
            {{"id", "City"}, {"name", "City"}, {"components", json::array({{{"type", "MeshCollider"}}})}});
        for (int i = 0; i < 9; ++i) {
            const std::string id = fmt::format("V{}", i);
            const Vec3 p = roadStart(i);
            const bool bike = i == 0;
            json body = {{"type", "Rigidbody"}, {"mass", 200}};
            // Two wheels in line cannot hold the body upright, so its roll is frozen.
            if (bike) body["constraints"] = RigidbodyConstraints::FreezeRotationZ;
            objects.push_back(
                {{"id", id},
                 {"name", id},
                 {"position", {p.x, p.y, p.z}},
                 {"components", json::array({body, {{"type", "BoxCollider"}, {"size", {1.2, 0.3, 2.0}}}})}});
            if (bike) {
                // Front and rear wheels both sit on the centre line.
                objects.push_back(wheel(id, id + "F", {0, -0.1f, 0.8f}));
                objects.push_back(wheel(id, id + "R", {0, -0.1f, -0.8f}));
            } else {
                // Odd wheels go to +x and the first two to the front: w = 3 sits at x = 0.6, z =
                // -0.8.
                for (int w = 0; w < 4; ++w)
                    objects.push_back(wheel(id, id + "W" + std::to_string(w),
                                            {w % 2 ? 0.6f : -0.6f, -0.1f, w < 2 ? 0.8f : -0.8f}));
            }
        }
        // Volumes along the roads, each overlapping the ground and block walls.
        for (int i = 0; i < triggers; ++i) {
            // Centred on a road line, at height 2. The 12 m box reaches 6 m to each side, past the
            // walls that begin 2.25 m from the line, and from y = -1 to 5 through the ground.
            const Vec3 p = {-250 + (2 + i) * kCell, 2, -100.0f + i * 9};
            objects.push_back(
                {{"id", fmt::format("T{}", i)},
                 {"name", fmt::format("T{}", i)},
                 {"position", {p.x, p.y, p.z}},
                 {"components",
                  json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {12, 6, 12}}}})}});
        }
        runtime->loadSceneFromJson({{"scene", "PhysicsBench"}, {"objects", objects}}, "bench");
        // Has to come before the settling frames below, or the bodies would have no city to land
        // on.
        runtime->scene().find("City")->getComponent<MeshCollider>()->setMesh(cityMesh().vertices,
                                                                             cityMesh().triangles);
        physics = runtime->system<PhysicsSystem>();
        // Gathers 2 + 8 x 4 = 34 wheels.
        for (int i = 0; i < 9; ++i)
            for (WheelCollider* w :
                 runtime->scene().find(fmt::format("V{}", i))->getComponentsInChildren<WheelCollider>())
                wheels.push_back(w);
        // One second for the bodies to drop from 0.6 m and come to rest on their springs, so the
        // timing does not begin with the landing.
        for (int i = 0; i < 50; ++i) runtime->frame(0.02f);  // settle
        // Set once and never cleared, so the wheels keep driving after a reset too.
        for (WheelCollider* w : wheels) w->motorTorque = 60;
    }

    // Every 8 s of driving the bodies go back to their starts, so every iteration measures the same
    // streets rather than bodies that left the city.
    int step(const std::vector<std::pair<Vec3, Vec3>>& casts) {
        // 400 steps of 0.02 s are 8 s. The counter is raised first, so the first reset comes on
        // the 400th step and not at the start.
        if (++steps % 400 == 0)
            for (int i = 0; i < 9; ++i) {
                GameObject* v = runtime->scene().find(fmt::format("V{}", i));
                v->transform().setPositionAndRotation(roadStart(i), Quat(1, 0, 0, 0));
                // Moving a body does not by itself stop it; without clearing both velocities it
                // would leave its start at the old speed.
                v->getComponent<Rigidbody>()->setVelocity(Vec3(0));
                v->getComponent<Rigidbody>()->setAngularVelocity(Vec3(0));
            }
        runtime->frame(0.02f);
        int hits = 0;
        // The cast takes an origin, a direction and a length, so the end point is turned into the
        // last two.
        for (const auto& [from, to] : casts)
            hits += physics->raycast(from, to - from, glm::length(to - from)).has_value();
        // Returned so that the caller can keep the compiler from dropping the casts.
        return hits;
    }
};

void PhysicsCityStepWheelCollider(benchmark::State& state) {
    PhysicsWorld world(0);
    // The rays are prepared before the loop, so only casting them is timed.
    const auto casts = rays();
    for (auto _ : state) benchmark::DoNotOptimize(world.step(casts));
    state.SetLabel("9 bodies, 34 wheels, 60 rays, " + std::to_string(cityMesh().triangles.size() / 3) +
                   " triangles");
}
BENCHMARK(PhysicsCityStepWheelCollider)->Unit(benchmark::kMicrosecond);

void PhysicsCityStepBulletRaycastVehicle(benchmark::State& state) {
    RaycastVehicleReference world(cityMesh().vertices, cityMesh().triangles);
    // The same starts, wheel counts and 200 kg as the bodies of PhysicsWorld, followed by the same
    // second of settling.
    for (int i = 0; i < 9; ++i) world.addVehicle(roadStart(i), i == 0 ? 2 : 4, 200);
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    // Matches the other world's drive: a torque of 60 on a wheel of radius 0.3 is a force of 200
    // at the rim.
    world.setEngineForce(200);
    const auto casts = rays();
    int steps = 0;
    for (auto _ : state) {
        // Resets at the same interval as PhysicsWorld::step, so both worlds drive the same
        // stretches.
        if (++steps % 400 == 0)
            for (int i = 0; i < 9; ++i) world.resetVehicle(static_cast<std::size_t>(i), roadStart(i));
        world.step(0.02f);
        benchmark::DoNotOptimize(world.raycast(casts));
    }
}
BENCHMARK(PhysicsCityStepBulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

// The same city step with and without 20 trigger volumes over the static mesh.
void PhysicsCityStepTriggers(benchmark::State& state) {
    // The benchmark argument is the number of volumes. With 0 the world equals that of
    // PhysicsCityStepWheelCollider, so the difference between the two rows is the cost of the
    // triggers.
    PhysicsWorld world(static_cast<int>(state.range(0)));
    const auto casts = rays();
    for (auto _ : state) benchmark::DoNotOptimize(world.step(casts));
}
BENCHMARK(PhysicsCityStepTriggers)->Arg(0)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
