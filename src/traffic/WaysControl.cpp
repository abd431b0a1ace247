/*
 * Gives a junction's exits their road kind and runs its traffic lights. Wake-up writes the kind
 * onto the exit Nodes, start caches those Nodes and logs unusable exits, and update counts down a
 * green and then a yellow timer. The current phase and the two timers are the whole state of the
 * cycle; applyPhase translates them into Go, Stop or Wait on the Nodes.
 */
#include "traffic/WaysControl.h"

#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "traffic/AIContoller.h"
#include "traffic/Node.h"
#include "traffic/RoadNames.h"

#include <glm/geometric.hpp>

#include <algorithm>

const Ref<GameObject>& WaysControl::way(int k) const {
    // Static, so the reference returned for an out-of-range k stays valid.
    static const Ref<GameObject> none;
    switch (k) {
        case 1:
            return way1;
        case 2:
            return way2;
        case 3:
            return way3;
        case 4:
            return way4;
        default:
            return none;
    }
}

int WaysControl::wayMode(int k) const {
    switch (k) {
        case 1:
            return way1Mode;
        case 2:
            return way2Mode;
        case 3:
            return way3Mode;
        case 4:
            return way4Mode;
        default:
            return 0;
    }
}

void WaysControl::describe(Fields& f) {
    f("ways", ways)("TCActive", TCActive)("TrafficNumber", TrafficNumber)("trafficNumbers", trafficNumbers)(
        "TrafficTime", TrafficTime)("TrafficWays", TrafficWays)("way1", way1)("way2", way2)("way3", way3)(
        "way4", way4)("way1Mode", way1Mode)("way2Mode", way2Mode)("way3Mode", way3Mode)("way4Mode", way4Mode)(
        "trafficMode", trafficMode)("TrafficTimer", TrafficTimer)("TrafficWaitTimer", TrafficWaitTimer)(
        "stopDistance", stopDistance);
}

// Must happen at wake-up, because VehiclePath::start copies the mode of a path's first waypoint to
// the rest. Exits beyond ways are left alone.
void WaysControl::awake() {
    for (int k = 1; k <= 4; ++k) {
        GameObject* exit = way(k).get();
        if (!exit || ways < k) continue;
        if (Node* node = exit->getComponent<Node>()) node->mode = wayMode(k) == 1 ? "TwoWay" : "OnWay";
    }
}

void WaysControl::start() {
    for (int k = 1; k <= 4; ++k) {
        if (GameObject* exit = way(k).get())
            waysConnected[static_cast<std::size_t>(k - 1)] = refTo(exit->getComponent<Node>());
    }
    reportBadExits();
    // A full yellow timer is what marks green, so it is set before the first applyPhase.
    TrafficWaitTimer = kYellowTime;
    if (TCActive) {
        TrafficTimer = TrafficTime;
        applyPhase();
    }
}

// The cars of the traffic choose among way1..way<ways> and read an exit's name as the waypoint number
// that tells them which way to drive the path; an exit they cannot use is named once, here.
void WaysControl::reportBadExits() const {
    const std::string& junction = gameObject().name();
    if (ways < 1 || ways > 4)
        Log::error("junction {}: ways is {}, but cars choose among exits way1..way4", junction, ways);
    // Bounded by both 4 and ways: with ways at 6 the error above is logged and the four real exits
    // are still checked.
    for (int k = 1; k <= 4 && k <= ways; ++k) {
        GameObject* exit = way(k).get();
        if (!exit) {
            Log::error("junction {}: exit way{} is empty but ways is {}; cars cannot take it", junction, k,
                       ways);
            continue;
        }
        const Node* node = exit->getComponent<Node>();
        const std::string path = node ? node->parentPath : std::string();
        if (!node)
            Log::error("junction {}: exit way{} (\"{}\") carries no Node; cars cannot take it", junction, k,
                       exit->name());
        else if (!road_names::waypointNumber(exit->name()))
            Log::error(
                "junction {}: exit way{} (\"{}\" on {}) is not named with a whole number; cars cannot "
                "tell which way to drive it",
                junction, k, exit->name(), path.empty() ? std::string("no path") : path);
    }
}

void WaysControl::update() {
    if (!TCActive) return;
    const GameObject* player = AIContoller::playerObject();
    if (!player) return;
    // Out of range the timers freeze and the exits keep their last state; the cycle resumes where
    // it stopped.
    if (glm::distance(transform().position(), player->transform().position()) > kCycleDistance) return;
    const float dt = clock().deltaTime();
    TrafficTimer = math::moveToward(TrafficTimer, 0, dt);
    // Yellow starts only once green has run out. With TrafficTime 10 a phase lasts 10 s of green
    // and 3 s of yellow. The exact comparisons work because moveToward stops on its target.
    if (TrafficTimer == 0) {
        TrafficWaitTimer = math::moveToward(TrafficWaitTimer, 0, dt);
        if (TrafficWaitTimer == 0) {
            // The phase is 1-based: with two phases, 2 is reset to 0 and then raised to 1.
            if (TrafficNumber >= TrafficWays) TrafficNumber = 0;
            TrafficNumber += 1;
            TrafficTimer = TrafficTime;
            TrafficWaitTimer = kYellowTime;
        }
    }
    applyPhase();
}

void WaysControl::applyPhase() {
    // Exact equality holds because the timer is assigned from this same constant and changes only
    // once yellow begins.
    const bool green = TrafficWaitTimer == kYellowTime;
    const std::size_t bits = std::min<std::size_t>(trafficMode.size(), waysConnected.size());
    // Every phase is visited, not just the current one, so exits of the waiting phases are set to
    // Stop. An exit named by two masks ends up with the state of the later phase.
    for (std::size_t p = 0; p < trafficNumbers.size(); ++p) {
        const auto mask = static_cast<unsigned>(trafficNumbers[p]);
        for (std::size_t j = 0; j < bits; ++j) {
            Node* node = waysConnected[j].get();
            // Bit j stands for exit j + 1, so a mask of 5 names exits 1 and 3.
            if (!(mask & (1u << j)) || !node) continue;
            if (!green)
                node->trafficMode = TrafficMode::Wait;
            else
                node->trafficMode =
                    static_cast<int>(p) == TrafficNumber - 1 ? TrafficMode::Go : TrafficMode::Stop;
            node->trafficNode = true;
        }
    }
}
