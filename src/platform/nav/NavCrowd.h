#pragma once

#include "platform/core/Math.h"
#include "platform/core/RuntimeSystem.h"
#include "platform/nav/NavMeshTypes.h"

#include <array>
#include <memory>
#include <vector>

class NavigationSystem;
class NavMesh;
class NavMeshAgent;
class dtCrowd;
class dtNavMeshQuery;
struct dtCrowdAgent;
struct dtCrowdAgentParams;

// The one crowd every NavMeshAgent of the scene belongs to, on the NavigationSystem's surface
// (DetourCrowd): routes asked for are planned and every agent moves once per physics step. Rebuilt
// when the surface changes. Reach it with runtime.system<NavCrowd>().
class NavCrowd : public RuntimeSystem {
public:
    static constexpr int kMaxAgents = 64;
    // How far an agent's object may be from the surface when it joins or warps, metres.
    static constexpr float kPlaceDistance = 2.0f;
    // How far a destination is moved to find the surface, metres.
    static constexpr float kDestinationDistance = 4.0f;
    // An agent is there when its route is this short, metres, even with no stopping distance.
    static constexpr float kArrivalTolerance = 0.05f;
    // The largest radius the crowd's neighbour grid is sized for, metres.
    static constexpr float kMaxAgentRadius = 1.0f;

    explicit NavCrowd(NavigationSystem& navigation);
    ~NavCrowd() override;

    void physicsStep(float seconds) override;
    void sceneUnloading() override;

    // Steps the crowd by `seconds` and writes the agents' objects (physicsStep calls it).
    void step(float seconds);
    // Agents in the crowd, on the surface (not those waiting for one or refused).
    int agentCount() const;
    // Whether there is a surface to walk on.
    bool ready() const { return crowd_ != nullptr; }

    // The parameters the crowd gives every agent beside its own speed, size and filter; benchmarks
    // give a bare crowd the same to compare with.
    static void fillSteering(dtCrowdAgentParams& params);

private:
    friend class NavMeshAgent;

    // Agent calls (the NavMeshAgent methods of the same names forward here).
    void add(NavMeshAgent& agent);
    void remove(NavMeshAgent& agent);
    bool setDestination(NavMeshAgent& agent, const Vec3& target);
    void resetPath(NavMeshAgent& agent);
    bool warp(NavMeshAgent& agent, const Vec3& position);
    float remainingDistance(NavMeshAgent& agent);
    const dtCrowdAgent* member(const NavMeshAgent& agent) const;

    // Rebuilds the crowd when the navigation system's mesh is another one; joins waiting agents.
    void sync();
    void rebuild();
    // Places the agent at the surface point nearest `position`; false (logged) when it cannot be.
    bool join(NavMeshAgent& agent, const Vec3& position);
    void leave(NavMeshAgent& agent);
    void refuse(NavMeshAgent& agent, const char* why);
    static void forgetRoute(NavMeshAgent& agent);
    // The surface point within `maxDistance` of `point` on the filter's areas, or false.
    bool snap(const Vec3& point, float maxDistance, int filter, unsigned& ref, Vec3& snapped) const;
    int filterFor(NavAreaMask mask);
    void fillParams(const NavMeshAgent& agent, float maxSpeed, dtCrowdAgentParams& params);
    // Length of the route through the corners the crowd steers by (found at its last update);
    // `complete` tells whether the last of them is the route's end.
    static float cornerLength(const dtCrowdAgent& a, bool& complete);
    static float beyondCorridor(const dtCrowdAgent& a);
    // Length of the whole route on from the agent: the corners in sight, then the rest of the route
    // as measured once per route.
    float routeLength(NavMeshAgent& agent, const dtCrowdAgent& a);
    void arriveOrBrake(NavMeshAgent& agent);
    // The top speed to give the crowd for the agent's next step.
    float stepSpeed(const NavMeshAgent& agent) const;
    void writeObject(NavMeshAgent& agent, float seconds);

    NavigationSystem& navigation_;
    std::shared_ptr<const NavMesh> mesh_;  // what crowd_ runs on
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::vector<NavMeshAgent*> attached_;            // every enabled agent, in the crowd or not
    std::array<NavMeshAgent*, kMaxAgents> slots_{};  // by crowd slot
    std::array<NavAreaMask, 16> filterMasks_{};
    int filterCount_ = 0;
    bool filterOverflowTold_ = false;
    std::vector<float> corners_;  // scratch for routeLength
};
