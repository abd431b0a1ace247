/*
 * Plans the city's roads as a grid of paths and junctions, checks the plan and turns it into scene
 * JSON. planNetwork() comes first: it lays the waypoints of each path and then gives each junction
 * its exits, which refer to paths by index. checkNetwork() tests that plan, and networkObject()
 * writes it as objects that refer to each other by "#" and id. linkNetwork() works last, on the
 * finished JSON.
 */
#include "RoadNetwork.h"

#include "CityLayout.h"
#include "Furniture.h"
#include "SceneJson.h"
#include "author/LinkPaths.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <deque>

namespace network {

namespace {

using layout::halfWidth;
using layout::isAvenue;
using layout::kLine;
using layout::kLines;

constexpr float kWaypointY = 0.5f;  // above the road, so a ray down from a waypoint finds it

// `a` picks the x and `b` the z from one shared table of line positions. The outward directions in
// planNetwork() need that table to ascend.
Vec3 junctionPoint(int a, int b) { return {kLine[a], 0, kLine[b]}; }

// `n` counts from 1, unlike the index into Path::waypoints.
std::string waypointId(int path, int n) { return "wp_" + std::to_string(path) + "_" + std::to_string(n); }

Path makePath(int k, bool xLine, int line, int segment) {
    Path p;
    p.k = k;
    p.xLine = xLine;
    p.line = line;
    p.segment = segment;
    p.twoWay = isAvenue(line);
    const int dir = p.twoWay ? 1 : layout::streetDirection(line);
    const int from = dir > 0 ? segment : segment + 1, to = dir > 0 ? segment + 1 : segment;
    if (xLine) {
        p.startA = p.endA = line;
        p.startB = from, p.endB = to;
    } else {
        p.startB = p.endB = line;
        p.startA = from, p.endA = to;
    }
    const Vec3 s = junctionPoint(p.startA, p.startB), e = junctionPoint(p.endA, p.endB);
    const Vec3 along = glm::normalize(e - s);
    const Vec3 first = s + along * layout::kJunctionWaypointOffset;
    const Vec3 last = e - along * layout::kJunctionWaypointOffset;
    const float length = glm::length(last - first);
    // Rounding up keeps the gaps at or below the limit. A run of 100 m with a limit of 15 m, for
    // instance, gives 7 steps of about 14.3 m and 8 waypoints. The run must be longer than zero,
    // because the loop divides by the number of steps.
    const int steps = static_cast<int>(std::ceil(length / layout::kMaxWaypointSpacing));
    for (int n = 0; n <= steps; ++n) {
        Vec3 w = first + (last - first) * (static_cast<float>(n) / static_cast<float>(steps));
        w.y = kWaypointY;
        p.waypoints.push_back(w);
    }
    return p;
}

nlohmann::json waypointObject(const Path& p, std::size_t n) {
    const std::size_t count = p.waypoints.size();
    nlohmann::json node = {{"type", "Node"}, {"widthDistance", p.twoWay ? 3.5 : 3.0}};
    // Only the two ends of a path are tied to junctions here; waypoints in between get no link at
    // this stage.
    if (n == 0) node["previousNode"] = "#" + layout::junctionId(p.startA, p.startB);
    if (n + 1 == count) node["nextNode"] = "#" + layout::junctionId(p.endA, p.endB);
    const nlohmann::json collider = {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.5}};
    return {{"id", waypointId(p.k, static_cast<int>(n + 1))},
            {"name", std::to_string(n + 1)},
            {"layer", scene::kLayerNode},
            {"position", scene::vec(p.waypoints[n])},
            {"components", {node, collider}}};
}

nlohmann::json pathObject(const Path& p) {
    nlohmann::json children = nlohmann::json::array();
    for (std::size_t n = 0; n < p.waypoints.size(); ++n) children.push_back(waypointObject(p, n));
    const nlohmann::json color =
        p.twoWay ? nlohmann::json{1.0, 0.5, 0.0, 1.0} : nlohmann::json{0.2, 0.6, 1.0, 1.0};
    return {{"id", "path_" + std::to_string(p.k)},
            {"name", "Path-" + std::to_string(p.k)},
            {"components", nlohmann::json::array({{{"type", "VehiclePath"}, {"pathColor", color}}})},
            {"children", children}};
}

// A signal on the right-hand corner of an arm, seen by traffic coming in along it, looking at it.
nlohmann::json signalObject(const Network& net, const Junction& j, std::size_t e, const std::string& model) {
    // `e` is the place in j.exits, and the same number plus one appears in the signal's id and in
    // the junction's way slot.
    const Exit& x = j.exits[e];
    const Path& p = net.paths[static_cast<std::size_t>(x.path)];
    // The arm runs along one line of the junction and meets the other. The crossed line sets how
    // far out the stop line is, the arm's own line how far sideways the kerb is.
    const int crossed = x.onXLine ? j.b : j.a;
    const int armLine = x.onXLine ? j.a : j.b;
    const Vec3 in = -x.outward;
    const Vec3 right{in.z, 0, -in.x};
    // An offset from the junction's centre, 0.6 m outside the start of the stop line and 0.8 m
    // beyond the road edge. For the south arm, outward is -z, traffic comes in along +z and its
    // right is +x.
    const Vec3 local = x.outward * (layout::stopLineStart(crossed) + 0.6f) +
                       right * (halfWidth(armLine) + 0.8f) + Vec3(0, layout::kKerbHeight, 0);
    // Measured from +z towards +x, as in Frame: the south arm gives 180 degrees, which turns the
    // signal towards arriving traffic.
    const float yaw = std::atan2(x.outward.x, x.outward.z) * math::kRad2Deg;
    const std::string id =
        "tl_" + std::to_string(j.a) + "_" + std::to_string(j.b) + "_" + std::to_string(e + 1);
    // The order must agree with trafficLampOffset(), which gets the same index. The words also
    // form the part names LampRed, LampYellow and LampGreen.
    static const char* const lamps[3] = {"Red", "Yellow", "Green"};
    nlohmann::json children = nlohmann::json::array();
    nlohmann::json light = {{"type", "TrafficLight"}, {"currentNode", "#" + waypointId(p.k, x.waypoint)}};
    for (int i = 0; i < 3; ++i) {
        const std::string lampId = id + "_" + scene::lower(lamps[i]);
        light[scene::lower(lamps[i]) + "Light"] = "#" + lampId;
        children.push_back({{"id", lampId},
                            {"name", lamps[i]},
                            {"position", scene::vec(furniture::trafficLampOffset(i))},
                            {"components", nlohmann::json::array({scene::renderer(
                                               model, std::string("Lamp") + lamps[i], false)})}});
    }
    return {{"id", id},
            {"name", "TrafficLight"},
            {"position", scene::vec(local)},
            {"rotation", {0, scene::num(yaw), 0}},
            {"components",
             {scene::renderer(model, "TrafficSignal", true), scene::collider(model, "TrafficSignal"), light}},
            {"children", children}};
}

nlohmann::json junctionObject(const Network& net, const Junction& j, const std::string& model) {
    nlohmann::json ways = {{"type", "WaysControl"}, {"ways", j.drivable()}, {"TCActive", j.lit}};
    // One bit per exit slot, grouped by the line the arm lies on. Where a one-way street going +z
    // crosses an avenue, the exits are north, west, east, south, so xMask is 1 + 8 = 9 and zMask 2
    // + 4 = 6.
    int xMask = 0, zMask = 0;
    for (std::size_t e = 0; e < 4; ++e) {
        const std::string slot = "way" + std::to_string(e + 1);
        if (e < j.exits.size()) {
            const Exit& x = j.exits[e];
            const Path& p = net.paths[static_cast<std::size_t>(x.path)];
            ways[slot] = "#" + waypointId(p.k, x.waypoint);
            ways[slot + "Mode"] = p.twoWay ? 1 : 0;
            (x.onXLine ? xMask : zMask) |= 1 << e;
        } else {
            // A slot without an arm still gets its mode, but no waypoint link.
            ways[slot + "Mode"] = 0;
        }
    }
    nlohmann::json children = nlohmann::json::array();
    if (j.lit) {
        ways["TrafficTime"] = 12;
        ways["TrafficWays"] = 2;
        ways["trafficNumbers"] = {xMask, zMask, 0};
        for (std::size_t e = 0; e < j.exits.size(); ++e) children.push_back(signalObject(net, j, e, model));
    }
    // The array is spelled out because a braced list with a single element can be taken for the
    // element itself.
    nlohmann::json o = {{"id", layout::junctionId(j.a, j.b)},
                        {"name", "Way-" + std::to_string(j.k)},
                        {"position", scene::vec(junctionPoint(j.a, j.b))},
                        {"components", nlohmann::json::array({ways})}};
    if (!children.empty()) o["children"] = children;
    return o;
}

}  // namespace

int Junction::drivable() const {
    int n = 0;
    for (const Exit& e : exits) n += e.drivable ? 1 : 0;
    return n;
}

// Paths are numbered from 1 in the order they are stored, so a path's index is its k minus 1. All
// x lines come before all z lines, and the exits below compute their indices from that order.
Network planNetwork() {
    Network net;
    int k = 1;
    for (int line = 0; line < kLines; ++line)
        for (int s = 0; s + 1 < kLines; ++s) net.paths.push_back(makePath(k++, true, line, s));
    for (int line = 0; line < kLines; ++line)
        for (int s = 0; s + 1 < kLines; ++s) net.paths.push_back(makePath(k++, false, line, s));

    // Junction (a, b) lands at index a * kLines + b, which checkNetwork() relies on.
    for (int a = 0; a < kLines; ++a)
        for (int b = 0; b < kLines; ++b) {
            Junction j;
            j.a = a, j.b = b, j.k = a * kLines + b + 1;
            j.lit = isAvenue(a) || isAvenue(b);
            // Arms in a fixed order: south, north, west, east.
            struct Arm {
                bool onX;
                int pathIndex;
                Vec3 out;
            };
            std::vector<Arm> arms;
            // The segment below a junction has index b - 1 and the one above index b. Junctions on
            // the border lack an arm, and those in a corner have two.
            if (b > 0) arms.push_back({true, a * (kLines - 1) + (b - 1), {0, 0, -1}});
            if (b + 1 < kLines) arms.push_back({true, a * (kLines - 1) + b, {0, 0, 1}});
            const int zBase = kLines * (kLines - 1);
            if (a > 0) arms.push_back({false, zBase + b * (kLines - 1) + (a - 1), {-1, 0, 0}});
            if (a + 1 < kLines) arms.push_back({false, zBase + b * (kLines - 1) + a, {1, 0, 0}});
            std::vector<Exit> in;
            for (const Arm& arm : arms) {
                const Path& p = net.paths[static_cast<std::size_t>(arm.pathIndex)];
                Exit e;
                e.path = arm.pathIndex;
                e.onXLine = arm.onX;
                e.outward = arm.out;
                // Tells which end of the path touches this junction, and so whether its nearest
                // waypoint is the first or the last. A one-way path may be entered only at its
                // start.
                const bool atStart = p.startA == a && p.startB == b;
                e.waypoint = atStart ? 1 : static_cast<int>(p.waypoints.size());
                e.drivable = atStart || p.twoWay;
                (e.drivable ? j.exits : in).push_back(e);
            }
            // Arms that only lead in go to the back, so the first drivable() slots are the ones a
            // car may leave by.
            j.exits.insert(j.exits.end(), in.begin(), in.end());
            net.junctions.push_back(j);
        }
    return net;
}

// Collects all problems instead of stopping at the first; an empty list means the plan passed.
std::vector<std::string> checkNetwork(const Network& net) {
    std::vector<std::string> problems;
    for (const Junction& j : net.junctions)
        if (j.drivable() == 0)
            problems.push_back(layout::junctionId(j.a, j.b) + " has no exit a car may take");
    for (const Path& p : net.paths)
        for (std::size_t n = 1; n < p.waypoints.size(); ++n) {
            const float d = glm::length(p.waypoints[n] - p.waypoints[n - 1]);
            if (d < 10 || d > 15)
                problems.push_back("Path-" + std::to_string(p.k) + " has waypoints " + std::to_string(d) +
                                   " m apart");
        }
    // Every path must be entered by some route from the middle of the city.
    std::vector<bool> seenJunction(net.junctions.size(), false), seenPath(net.paths.size(), false);
    // The search starts at junction (3, 3), so the grid needs at least 4 lines each way.
    std::deque<std::size_t> open{static_cast<std::size_t>(3 * kLines + 3)};
    seenJunction[open.front()] = true;
    while (!open.empty()) {
        const Junction& j = net.junctions[open.front()];
        open.pop_front();
        for (const Exit& e : j.exits) {
            // A one-way path is followed in its own direction only, so one that no reached
            // junction leads into is reported below.
            if (!e.drivable) continue;
            const Path& p = net.paths[static_cast<std::size_t>(e.path)];
            seenPath[static_cast<std::size_t>(e.path)] = true;
            // Waypoint 1 marks the start end. This works because a path has at least two
            // waypoints, so its last one is never number 1.
            const bool fromStart = e.waypoint == 1;
            const std::size_t next =
                static_cast<std::size_t>(fromStart ? p.endA * kLines + p.endB : p.startA * kLines + p.startB);
            if (!seenJunction[next]) {
                // Marked when queued, not when visited, so a junction enters the queue once even
                // if several paths lead to it.
                seenJunction[next] = true;
                open.push_back(next);
            }
        }
    }
    for (std::size_t i = 0; i < net.paths.size(); ++i)
        if (!seenPath[i]) problems.push_back("Path-" + std::to_string(net.paths[i].k) + " cannot be reached");
    return problems;
}

nlohmann::json networkObject(const Network& net, const std::string& signalModel) {
    nlohmann::json children = nlohmann::json::array();
    for (const Path& p : net.paths) children.push_back(pathObject(p));
    for (const Junction& j : net.junctions) children.push_back(junctionObject(net, j, signalModel));
    return {{"id", "roadNetwork"}, {"name", "RoadNetwork"}, {"children", children}};
}

// Takes the object made by networkObject() and returns the ends that the linking reports as
// broken.
std::vector<std::string> linkNetwork(nlohmann::json& roadNetwork) {
    return author::linkPathsUnder(roadNetwork).brokenEnds;
}

}  // namespace network
