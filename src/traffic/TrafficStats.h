#pragma once

#include "platform/core/RuntimeSystem.h"

#include <string>

class GameObject;
class Runtime;

// The traffic report of --traffic-stats, kept across scene loads: cars spawned and recycled, the most
// alive at once, cars stuck (below speed 1 for 30 s while not held by a light or queued behind one),
// collisions between cars and red-light runs (a car crossing a junction entry whose light is not Go).
class TrafficStats : public RuntimeSystem {
public:
    static constexpr float kStuckSeconds = 30;

    explicit TrafficStats(Runtime& runtime);

    void carSpawned(GameObject& car);
    void carRecycled(GameObject& car);
    // One contact that began between two traffic cars (reported by each, counted once).
    void carsTouched(GameObject& a, GameObject& b);

    void physicsStep(float seconds) override;
    void sceneUnloading() override;

    // "traffic: spawned=<n> recycled=<n> max_live=<n> stuck=<n> car_collisions=<n> red_light_runs=<n>
    // sim_seconds=<s>"
    std::string line() const;

private:
    Runtime& runtime_;
};
