#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/RuntimeSystem.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class AIVehicle;
class GameObject;
class Node;
class Runtime;

// The traffic report of --traffic-stats, kept across scene loads: cars spawned and recycled, the most
// alive at once, cars stuck (below speed 1 for 30 s while not held by a light or queued behind one),
// collisions between cars and red-light runs, and pedestrians spawned, recycled and knocked down (a car
// crossing a junction entry whose light is not Go).
class TrafficStats : public RuntimeSystem {
public:
    static constexpr float kStuckSeconds = 30;
    static constexpr float kStuckSpeed = 1;   // m/s
    static constexpr float kQueueReach = 15;  // metres to a held car ahead that holds this one too
    static constexpr float kLightReach = 20;  // metres before a red light's waypoint a car may wait

    explicit TrafficStats(Runtime& runtime);

    void carSpawned(GameObject& car);
    void carRecycled(GameObject& car);
    // One contact that began between two traffic cars (reported by each, counted once).
    void carsTouched(GameObject& a, GameObject& b);

    // Pedestrians made by the spawner, removed by their recycler, and struck down by the bike.
    void pedestrianSpawned() { ++pedestriansSpawned_; }
    void pedestrianRecycled() { ++pedestriansRecycled_; }
    void pedestrianKnockedDown() { ++pedestriansKnockedDown_; }

    void physicsStep(float seconds) override;
    void sceneUnloading() override;

    // "traffic: spawned=<n> recycled=<n> max_live=<n> stuck=<n> car_collisions=<n> red_light_runs=<n>
    // sim_seconds=<s>"
    std::string line() const;
    // "pedestrians: spawned=<n> recycled=<n> knocked_down=<n>"
    std::string pedestrianLine() const;

    int spawned() const { return spawned_; }
    int recycled() const { return recycled_; }
    int maxLive() const { return maxLive_; }
    int stuck() const { return stuck_; }
    int carCollisions() const { return collisions_; }
    int redLightRuns() const { return redLightRuns_; }
    int pedestriansSpawned() const { return pedestriansSpawned_; }
    int pedestriansRecycled() const { return pedestriansRecycled_; }
    int pedestriansKnockedDown() const { return pedestriansKnockedDown_; }

private:
    struct Tracked {
        Ref<AIVehicle> driver;
        Vec3 lastPosition{0};
        float slowSeconds = 0;
        bool countedStuck = false;
    };
    void findLights();
    // Whether the car is stopped for a light: its driver says so, or it waits before the light of
    // its own path end.
    bool atLight(const AIVehicle& car) const;
    void countRedLightRuns(const AIVehicle& car, const Vec3& from, const Vec3& to);

    Runtime& runtime_;
    int spawned_ = 0, recycled_ = 0, maxLive_ = 0, stuck_ = 0, collisions_ = 0, redLightRuns_ = 0;
    int pedestriansSpawned_ = 0, pedestriansRecycled_ = 0, pedestriansKnockedDown_ = 0;
    double simSeconds_ = 0;
    std::map<const GameObject*, Tracked> cars_;
    std::vector<Ref<Node>> lights_;  // waypoints a junction's light cycle governs
    bool lightsFound_ = false;
    std::set<std::pair<const GameObject*, const GameObject*>> touchedThisStep_;
};
