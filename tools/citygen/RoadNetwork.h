#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The drivable network: a path per road segment between two adjacent junctions, its waypoints in
// driving order, and each junction's exits.
namespace network {

struct Path {
    int k = 0;          // "Path-<k>", from 1
    bool xLine = true;  // runs along z on x = X[line]
    int line = 0, segment = 0;
    bool twoWay = false;
    int startA = 0, startB = 0, endA = 0, endB = 0;  // junctions at the first and the last waypoint
    std::vector<Vec3> waypoints;                     // driving order
};

struct Exit {
    int path = 0;           // index into paths
    int waypoint = 1;       // 1 or N: the path end at this junction
    bool drivable = false;  // a car may leave the junction here
    bool onXLine = true;    // the arm lies on the junction's x-line road
    Vec3 outward{0};        // unit vector from the junction along the arm
};

struct Junction {
    int a = 0, b = 0, k = 0;  // "Way-<k>", id "junction_<a>_<b>"
    bool lit = false;         // traffic lights: one of the two roads is an avenue
    std::vector<Exit> exits;  // drivable first, then the ends that only lead in
    int drivable() const;
};

struct Network {
    std::vector<Path> paths;
    std::vector<Junction> junctions;
    const Junction& junction(int a, int b) const { return junctions[static_cast<std::size_t>(a * 7 + b)]; }
};

Network planNetwork();

// Problems that would strand a car: a junction without a way out, a one-way street that no route
// enters, waypoints too close or too far apart. Empty when the network is sound.
std::vector<std::string> checkNetwork(const Network& net);

// The "RoadNetwork" object with its paths, waypoints, junctions and traffic lights.
nlohmann::json networkObject(const Network& net, const std::string& signalModel);

// The path authoring pass over the written network: waypoint names "1".."N", the links inside each
// path, the first/last flags, `parentPath` and `nodeColor`. Returns one line per path end that leads to
// no junction.
std::vector<std::string> linkNetwork(nlohmann::json& roadNetwork);

}  // namespace network
