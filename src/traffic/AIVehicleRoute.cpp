// The driver's way through the road network: reaching waypoints, stopping for lights, choosing a
// junction exit and the sideways offset of the aim point.
#include "traffic/AIVehicle.h"

#include "platform/core/Log.h"
#include "traffic/Node.h"
#include "traffic/RoadNames.h"
#include "traffic/TrafficRandom.h"
#include "traffic/WaysControl.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>

namespace {

constexpr float kTwoWayMinWidth = 3.0f;  // metres right of the waypoint line
constexpr float kTwoWayMaxWidth = 20.0f;
constexpr float kRedrawNudge = 0.1f;  // makes the next offset draw differ from the width in use

bool facesOtherEnd(const std::string& a, const std::string& b) {
    return (a == "NextPoint" && b == "PreviousPoint") || (a == "PreviousPoint" && b == "NextPoint");
}

}  // namespace

bool AIVehicle::firstReport(GameObject* about) {
    for (const Ref<GameObject>& r : reported_)
        if (r.get() == about) return false;
    reported_.push_back(about ? about->ref() : Ref<GameObject>());
    return true;
}

void AIVehicle::AIControl() {
    const GameObject* rayPointObject = raycastPoint.get();
    const Vec3 origin = (rayPointObject ? rayPointObject->transform() : transform()).position();
    if (GameObject* next = nextNode.get();
        next && glm::distance(origin, next->transform().position()) < nextNodeDistance && currentNode != next)
        currentNode = nextNode;

    GameObject* current = currentNode.get();
    if (!current) return;

    if (const WaysControl* junction = current->getComponent<WaysControl>()) {
        if (!waysActive) {
            nextNode = RandomWay(nextNode, junction->ways);
            waysActive = true;
        }
        return;
    }

    Node* node = current->getComponent<Node>();
    nodeComponenet = refTo(node);
    widthDistanceRefrash(node);
    if (!node) return;

    if (facesOtherEnd(node->nodeState, myStatue) && node->trafficMode != TrafficMode::Go) {
        trafficStop = true;
        AIBrake = true;
    }

    if (wayMove == WayMove::Left) {
        lastNode = currentNode;
        nextNode = node->previousNode;
    } else if (wayMove == WayMove::Right) {
        lastNode = currentNode;
        nextNode = node->nextNode;
    }
    waysActive = false;
}

void AIVehicle::widthDistanceRefrash(Node* node) {
    if (!node) return;
    if (oneWay) {
        const float w = node->widthDistance;
        if (maxWidthDistance == w) return;
        maxWidthDistance = w;
        widthDistance = trafficRange(-w, w);
        return;
    }
    minWidthDistance = kTwoWayMinWidth;
    const float w = std::clamp(node->widthDistance, kTwoWayMinWidth, kTwoWayMaxWidth);
    if (maxWidthDistance == w) return;
    maxWidthDistance = w;
    widthDistance = trafficRange(minWidthDistance, w);
}

// Exits are drawn uniformly among the usable ones, which is what drawing 1..maxWays again and again
// until an exit fits would give, without ever looping: an empty slot, a slot past way4, an exit
// without a Node and the exit the car just came out of are never taken. When nothing is left, the
// car keeps heading for the junction, as it does where a junction offers a single way.
Ref<GameObject> AIVehicle::RandomWay(const Ref<GameObject>& node, int maxWays) {
    Ref<GameObject> result = node;
    GameObject* junctionObject = currentNode.get();
    const WaysControl* junction = junctionObject ? junctionObject->getComponent<WaysControl>() : nullptr;

    if (maxWays == 1) {
        randomWays = 1;
    } else {
        std::array<int, 4> usable{};
        int count = 0;
        for (int k = 1; junction && k <= std::min(maxWays, 4); ++k) {
            const GameObject* exit = junction->way(k).get();
            if (exit && exit != lastNode.get() && exit->getComponent<Node>()) usable[count++] = k;
        }
        if (count == 0) {
            randomWays = 1;
            if (firstReport(junctionObject))
                Log::error(
                    "{}: junction {} offers no exit to take among ways 1..{} (empty, missing a Node, "
                    "or the one it came from); the car keeps heading for the junction",
                    gameObject().name(), junctionObject ? junctionObject->name() : std::string("(none)"),
                    maxWays);
        } else {
            const int r = usable[static_cast<std::size_t>(trafficRange(0, count - 1))];
            randomWays = r;
            GameObject* exit = junction->way(r).get();
            oneWay = junction->wayMode(r) == 0;
            if (const auto number = road_names::waypointNumber(exit->name())) {
                wayMove = *number >= 2 ? WayMove::Left : WayMove::Right;
            } else {
                wayMove = WayMove::Right;
                if (firstReport(exit))
                    Log::error(
                        "{}: exit \"{}\" of junction {} is not named with a whole number; the car "
                        "drives it along nextNode",
                        gameObject().name(), exit->name(), junctionObject->name());
            }
            result = exit->ref();
            myStatue = exit->getComponent<Node>()->nodeState;
        }
    }

    wayActive = false;
    maxWidthDistance -= kRedrawNudge;
    if (const GameObject* last = lastNode.get()) widthDistanceRefrash(last->getComponent<Node>());
    return result;
}
