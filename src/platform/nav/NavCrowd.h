#pragma once

#include "platform/core/Math.h"
#include "platform/core/RuntimeSystem.h"

#include <memory>
#include <vector>

class NavigationSystem;
class NavMeshAgent;
class dtCrowd;

// The one crowd every NavMeshAgent of the scene belongs to, on the NavigationSystem's surface
// (DetourCrowd): routes asked for are planned and every agent moves once per physics step. Rebuilt
// when the surface changes. Reach it with runtime.system<NavCrowd>().
class NavCrowd : public RuntimeSystem {
public:
    static constexpr int kMaxAgents = 64;

    explicit NavCrowd(NavigationSystem& navigation);
    ~NavCrowd() override;

    void physicsStep(float seconds) override;
    void sceneUnloading() override;

    // Steps the crowd by `seconds` and writes the agents' objects (physicsStep calls it).
    void step(float seconds);
    int agentCount() const;

private:
    friend class NavMeshAgent;
    // The agent's crowd slot, -1 (with a log line naming its object) when it cannot join.
    int add(NavMeshAgent& agent);
    void remove(NavMeshAgent& agent);

    NavigationSystem& navigation_;
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    std::vector<NavMeshAgent*> agents_;  // by crowd slot
};
