// Eight pedestrians walking the city: one fixed step of their navigation agents through NavCrowd
// (the crowd step, writing the objects, and the agent readings a pedestrian controller takes each
// step) against a bare DetourCrowd of eight agents on the same mesh with the same parameters and
// destinations. Goal: NavCrowd within 1.5 x the bare crowd.
#include "BenchRuntime.h"
#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kAgents = 8;
// Both benchmarks pass this as their fixed iteration count. With a count chosen by the library,
// the two walks would differ in length and their arrivals could not be compared.
constexpr int kSteps = 20000;  // 400 s of walking, the same for both
constexpr int kDestinations = 64;
constexpr float kSpeed = 1.4f, kRadius = 0.3f, kHeight = 1.8f, kAcceleration = 8, kStopping = 0.5f;

// The city's baked walking surface and where the pedestrians start and go, drawn once.
struct CityWalk {
    // Null when loading failed; error then holds the reason and the lists below stay empty.
    std::shared_ptr<const NavMesh> mesh;
    std::string error;
    std::vector<Vec3> starts;
    std::vector<std::vector<Vec3>> destinations;  // per agent
};

const CityWalk& cityWalk() {
    // Built on the first call and kept for the whole process, so loading and drawing points stay
    // out of the timing and both benchmarks see the same walk.
    static const CityWalk walk = [] {
        CityWalk w;
        w.mesh =
            NavMesh::loadFile(std::filesystem::path(VANTREL_ASSETS_DIR) / "city" / "Walk.navmesh", w.error);
        // Callers must test mesh before indexing starts or destinations.
        if (!w.mesh) return w;
        NavigationSystem navigation;
        navigation.setMesh(w.mesh);
        // The fixed seed repeats the same random sequence on each run.
        std::mt19937 random(15);
        const auto point = [&] { return navigation.randomPoint(random, navAreaBit(1))->position; };
        for (int i = 0; i < kAgents; ++i) {
            // Each agent draws its start and then its 64 destinations from one sequence, 8 x 65 =
            // 520 points in all. Changing either count therefore also changes the points of later
            // agents.
            w.starts.push_back(point());
            w.destinations.emplace_back();
            for (int d = 0; d < kDestinations; ++d) w.destinations.back().push_back(point());
        }
        return w;
    }();
    return walk;
}

// arrivals counts destinations handed out, including the first one each agent gets while it is
// still standing at its start.
void report(benchmark::State& state, int arrivals) {
    state.counters["agents"] = kAgents;
    state.counters["arrivals"] = arrivals;
    state.SetLabel("city/Walk.navmesh");
}

void PeopleCrowdStep(benchmark::State& state) {
    const CityWalk& walk = cityWalk();
    if (!walk.mesh) {
        state.SkipWithError(walk.error.c_str());
        return;
    }
    BenchRuntime bench;
    Runtime& runtime = *bench.runtime;
    runtime.loadSceneFromJson(nlohmann::json::parse(R"({"scene": "PeopleCrowd", "objects": []})"), "PeopleCrowd");
    // The mesh goes in before any agent is created, so that there is a surface to place the agents
    // on.
    runtime.system<NavigationSystem>()->setMesh(walk.mesh);
    NavCrowd& crowd = *runtime.system<NavCrowd>();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        GameObject* o = runtime.scene().createObject(numbered("Pedestrian", i));
        // The object stays inactive until its position and the agent's settings are in place, so
        // activation below sees the final values instead of the defaults.
        o->setActive(false);
        o->transform().setPosition(walk.starts[static_cast<std::size_t>(i)]);
        auto* a = o->addComponent<NavMeshAgent>();
        a->speed = kSpeed;
        a->radius = kRadius;
        a->height = kHeight;
        a->acceleration = kAcceleration;
        a->stoppingDistance = kStopping;
        a->setUpdateRotation(false);  // the walking motor turns a pedestrian
        o->setActive(true);
        agents.push_back(a);
    }
    std::vector<int> next(kAgents, 0);
    int arrivals = 0;
    for (auto _ : state) {
        // What a pedestrian controller reads each step before the crowd moves everyone.
        for (int i = 0; i < kAgents; ++i) {
            NavMeshAgent& a = *agents[static_cast<std::size_t>(i)];
            // While a path is pending the agent may still be standing, which the next test would
            // take for an arrival and use up another destination.
            if (a.pathPending()) continue;
            // Arrival is read from the wanted velocity: under 0.1 m/s, against a walking speed of
            // 1.4, the agent has nowhere left to go.
            if (glm::length(a.desiredVelocity()) < 0.1f) {
                const auto& list = walk.destinations[static_cast<std::size_t>(i)];
                // The index wraps, so the 65th request goes back to the first destination.
                a.setDestination(
                    list[static_cast<std::size_t>(next[static_cast<std::size_t>(i)]++ % kDestinations)]);
                ++arrivals;
            }
            benchmark::DoNotOptimize(a.remainingDistance() > a.stoppingDistance);
        }
        // Steps the crowd alone instead of running a whole frame, to match the single update call
        // of the bare version.
        crowd.step(Clock::kFixedStep);
    }
    report(state, arrivals);
}
BENCHMARK(PeopleCrowdStep)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

// The same walk on DetourCrowd alone: its own step and the same arrival rule, nothing written.
void PeopleCrowdBareDetour(benchmark::State& state) {
    const CityWalk& walk = cityWalk();
    if (!walk.mesh) {
        state.SkipWithError(walk.error.c_str());
        return;
    }
    dtCrowd* crowd = dtAllocCrowd();
    // Detour's init takes a non-const mesh. This one is shared through cityWalk, so nothing here
    // may modify it.
    dtNavMesh* mesh = const_cast<dtNavMesh*>(&walk.mesh->detour());
    // The same limits as NavCrowd uses. The crowd is freed on this early exit as well as at the
    // end.
    if (!crowd->init(NavCrowd::kMaxAgents, NavCrowd::kMaxAgentRadius, mesh)) {
        dtFreeCrowd(crowd);
        state.SkipWithError("the bare crowd cannot be made");
        return;
    }
    // Query and filter belong to the crowd and must not be used after dtFreeCrowd.
    const dtNavMeshQuery* query = crowd->getNavMeshQuery();
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float extents[3] = {NavCrowd::kDestinationDistance, NavCrowd::kDestinationDistance,
                              NavCrowd::kDestinationDistance};
    // When no polygon lies within the extents, ref stays 0 and no request is made. The agent then
    // still counts as arrived, and the next step tries its next destination.
    const auto moveTo = [&](int index, const Vec3& target) {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(&target.x, extents, filter, &ref, nearest);
        if (ref) crowd->requestMoveTarget(index, ref, nearest);
    };
    std::vector<int> indices;
    for (int i = 0; i < kAgents; ++i) {
        // The braces zero the fields that are not set here; fillSteering then supplies NavCrowd's
        // own steering values, so both crowds steer alike.
        dtCrowdAgentParams params{};
        params.radius = kRadius;
        params.height = kHeight;
        params.maxAcceleration = kAcceleration;
        params.maxSpeed = kSpeed;
        NavCrowd::fillSteering(params);
        indices.push_back(crowd->addAgent(&walk.starts[static_cast<std::size_t>(i)].x, &params));
    }
    std::vector<int> next(kAgents, 0);
    int arrivals = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAgents; ++i) {
            dtCrowdAgent* a = crowd->getEditableAgent(indices[static_cast<std::size_t>(i)]);
            // Plays the part of pathPending in the other benchmark.
            if (a->targetState == DT_CROWDAGENT_TARGET_REQUESTING) continue;
            // No target, a failed one, or a valid one within 0.5 m all call for a new destination.
            // An agent waiting for its path matches none of these and is left alone.
            const bool there =
                a->targetState == DT_CROWDAGENT_TARGET_NONE ||
                a->targetState == DT_CROWDAGENT_TARGET_FAILED ||
                (a->targetState == DT_CROWDAGENT_TARGET_VALID && dtVdist(a->npos, a->targetPos) <= kStopping);
            if (there) {
                const auto& list = walk.destinations[static_cast<std::size_t>(i)];
                moveTo(indices[static_cast<std::size_t>(i)],
                       list[static_cast<std::size_t>(next[static_cast<std::size_t>(i)]++ % kDestinations)]);
                ++arrivals;
            }
        }
        crowd->update(Clock::kFixedStep, nullptr);
    }
    report(state, arrivals);
    dtFreeCrowd(crowd);
}
BENCHMARK(PeopleCrowdBareDetour)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
