#pragma once

#include "platform/core/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A directed graph of road points (waypoints and junctions), linked the way traffic may ride them.
class RoadGraph {
public:
    int addPoint(std::string id, const Vec3& position);
    // Marks a point a junction, or a waypoint of a two-way road (cars keep right of its line).
    void setJunction(int point, bool junction) { at(point).junction = junction; }
    void setTwoWay(int point, bool twoWay) { at(point).twoWay = twoWay; }
    // A one-way link; its length is the distance between the points (metres).
    void link(int from, int to);
    // The point with that id, or -1.
    int find(const std::string& id) const;

    std::size_t size() const { return points_.size(); }
    const Vec3& position(int point) const { return points_[static_cast<std::size_t>(point)].position; }
    const std::string& id(int point) const { return points_[static_cast<std::size_t>(point)].id; }
    const std::vector<int>& next(int point) const { return points_[static_cast<std::size_t>(point)].next; }
    bool junction(int point) const { return points_[static_cast<std::size_t>(point)].junction; }
    bool twoWay(int point) const { return points_[static_cast<std::size_t>(point)].twoWay; }
    // The point nearest to `p` on the ground plane that `usable` accepts (all when empty), or -1.
    int nearest(const Vec3& p, const std::function<bool(int)>& usable = {}) const;

private:
    struct Point {
        std::string id;
        Vec3 position;
        std::vector<int> next;
        bool junction = false;
        bool twoWay = false;
    };
    Point& at(int point) { return points_[static_cast<std::size_t>(point)]; }
    std::vector<Point> points_;
    std::unordered_map<std::string, int> index_;
};

struct RoadRoute {
    std::vector<int> points;  // from the start point to the goal point
    float length = 0;         // metres along the points
};

// The shortest route from `from` to `to` that passes no point `blocked` accepts; none when there is none.
std::optional<RoadRoute> findRoute(const RoadGraph& graph, int from, int to,
                                   const std::function<bool(int)>& blocked = {});

// A waypoint or junction as the stored road network holds it (ids without the '#').
struct NetworkPoint {
    std::string id;
    Vec3 position{0};
    bool junction = false;
    std::string previousNode, nextNode;  // waypoints
    std::vector<std::string> exits;      // junctions: way1..way4, "" for an empty slot
    int ways = 0;                        // junctions: how many of the exits a car may take
    bool twoWay = false;                 // waypoints: the road is two-way
};

// Links the network as cars ride it: along every nextNode; from a junction into each exit a car may
// take; and backwards along previousNode on a path that some junction lets cars enter at its end
// (a two-way road). Every waypoint link that is missing or names an id that is not in the network
// adds a line to `problems`.
RoadGraph buildRoadGraph(const std::vector<NetworkPoint>& network, std::vector<std::string>& problems);
