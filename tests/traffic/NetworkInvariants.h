#pragma once

#include <string>
#include <vector>

class Scene;

// The stored invariants of a loaded road network, checked over a whole scene (a test fixture or the
// city): every path's waypoints are named "1".."N" in child order, carry a Node (and a collider)
// with parentPath, firistNode/lastNode, nodeColor and the inside links the authoring pass writes,
// and both ends lead to junctions; every junction's exits way1..way<ways> are set, each set exit is
// an end waypoint of a path, named with a number, whose outer link leads back to that junction; every
// lit junction masks only exits it has; every traffic light shows a waypoint and has its lamps.
struct NetworkCheck {
    bool requireColliders = true;  // every waypoint carries a collider
    int waypointLayer = -1;        // when 0..31, every waypoint sits on that layer
};

struct NetworkSummary {
    int paths = 0;
    int waypoints = 0;
    int junctions = 0;
    int litJunctions = 0;
    int lights = 0;
    // One line per broken invariant, naming the object.
    std::vector<std::string> problems;
};

NetworkSummary checkRoadNetwork(const Scene& scene, const NetworkCheck& check = {});
