#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <array>
#include <string>
#include <vector>

class Node;

// A junction: its exits are end waypoints of paths. A lit junction cycles its phases while the
// player is within 300 m and switches the traffic state of the exits its phase masks name.
class WaysControl : public Behaviour {
public:
    static constexpr float kYellowTime = 3.0f;       // seconds
    static constexpr float kCycleDistance = 300.0f;  // metres from the player

    int ways = 1;                              // exits a car may choose among: way1 .. way<ways>
    bool TCActive = false;                     // runs a light cycle
    int TrafficNumber = 1;                     // current phase, 1-based
    std::vector<int> trafficNumbers{0, 0, 0};  // per phase, a mask over the exits (bit j: exit j+1)
    float TrafficTime = 0;                     // seconds of green per phase
    int TrafficWays = 2;                       // phases in the cycle
    Ref<GameObject> way1, way2, way3, way4;
    int way1Mode = 0, way2Mode = 0, way3Mode = 0, way4Mode = 1;            // 0 one-way, 1 two-way
    std::vector<std::string> trafficMode{"Way1", "Way2", "Way3", "Way4"};  // labels of the mask bits
    float TrafficTimer = 0;                                                // green seconds left
    float TrafficWaitTimer = kYellowTime;    // yellow seconds left; 3 while green
    float stopDistance = 4.0f;               // nothing reads it
    std::array<Ref<Node>, 4> waysConnected;  // the Node of way1 .. way4, filled at start

    // Exit k (1..4), and its road kind; an empty reference and 0 for any other k.
    const Ref<GameObject>& way(int k) const;
    int wayMode(int k) const;

    void describe(Fields& f) override;
    void awake() override;
    void start() override;
    void update() override;

    // Sets the traffic state of every masked exit from the current phase and timers.
    void applyPhase();

private:
    void reportBadExits() const;
};
