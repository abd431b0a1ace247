/*
 * Builds a directed graph of road points and finds shortest routes through it. buildRoadGraph adds
 * all points first and links them afterwards, so a point may name one that comes later in the
 * list; names that do not resolve go to problems and the build carries on. Points are handled as
 * indices into the graph, with -1 for none. findRoute follows only the directed links, so which
 * ways can be ridden is settled while the graph is built.
 */
#include "level/RoadRoute.h"

#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>

namespace {
// Ignores height (y), so nearest compares points as seen from above.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

int RoadGraph::addPoint(std::string id, const Vec3& position) {
    const int i = static_cast<int>(points_.size());
    // Must come before the push_back, which moves id away. For a repeated id, emplace keeps the
    // first index.
    index_.emplace(id, i);
    points_.push_back({std::move(id), position, {}, false, false});
    return i;
}

void RoadGraph::link(int from, int to) {
    std::vector<int>& out = points_[static_cast<std::size_t>(from)].next;
    for (int n : out)
        if (n == to) return;
    out.push_back(to);
}

int RoadGraph::find(const std::string& id) const {
    const auto it = index_.find(id);
    return it == index_.end() ? -1 : it->second;
}

int RoadGraph::nearest(const Vec3& p, const std::function<bool(int)>& usable) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const float d = flatDistance(points_[i].position, p);
        // The filter runs only for points closer than the best so far, and on equal distances the
        // lower index stays. Returns -1 when nothing qualifies.
        if (d < bestDistance && (!usable || usable(static_cast<int>(i))))
            best = static_cast<int>(i), bestDistance = d;
    }
    return best;
}

// Dijkstra's search over link lengths in 3D. Equal ends give a route of one point with length 0; a
// blocked end gives none.
std::optional<RoadRoute> findRoute(const RoadGraph& graph, int from, int to,
                                   const std::function<bool(int)>& blocked) {
    const auto count = graph.size();
    if (from < 0 || to < 0 || static_cast<std::size_t>(from) >= count ||
        static_cast<std::size_t>(to) >= count)
        return std::nullopt;
    if (blocked && (blocked(from) || blocked(to))) return std::nullopt;
    std::vector<float> dist(count, std::numeric_limits<float>::infinity());
    std::vector<int> previous(count, -1);
    using Entry = std::pair<float, int>;
    // std::greater puts the shortest distance on top; the default order would put the longest
    // there.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    dist[static_cast<std::size_t>(from)] = 0;
    open.push({0.0f, from});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        // Link lengths are never negative, so the first time the target is popped its distance is
        // final.
        if (u == to) break;
        // Improved points are pushed again rather than updated in place; this skips their outdated
        // entries.
        if (d > dist[static_cast<std::size_t>(u)]) continue;
        for (int v : graph.next(u)) {
            if (blocked && blocked(v)) continue;
            const float nd = d + glm::length(graph.position(v) - graph.position(u));
            if (nd < dist[static_cast<std::size_t>(v)]) {
                dist[static_cast<std::size_t>(v)] = nd;
                previous[static_cast<std::size_t>(v)] = u;
                open.push({nd, v});
            }
        }
    }
    if (!std::isfinite(dist[static_cast<std::size_t>(to)])) return std::nullopt;
    RoadRoute route;
    route.length = dist[static_cast<std::size_t>(to)];
    // Walks back from the target, inserting at the front to get travel order. The start keeps
    // previous -1, which ends the loop.
    for (int p = to; p != -1; p = previous[static_cast<std::size_t>(p)])
        route.points.insert(route.points.begin(), p);
    return route;
}

RoadGraph buildRoadGraph(const std::vector<NetworkPoint>& network, std::vector<std::string>& problems) {
    RoadGraph graph;
    std::unordered_map<std::string, const NetworkPoint*> byId;
    for (const NetworkPoint& p : network) {
        const int i = graph.addPoint(p.id, p.position);
        graph.setJunction(i, p.junction);
        graph.setTwoWay(i, p.twoWay && !p.junction);
        byId[p.id] = &p;
    }
    auto resolve = [&](const std::string& from, const std::string& to, const char* field) -> int {
        // An empty name yields -1 without a report: missing path links are reported by the loop
        // below, and an empty junction exit is simply skipped.
        if (to.empty()) return -1;
        const int i = graph.find(to);
        if (i < 0) problems.push_back("'" + from + "': " + field + " '" + to + "' is not in the network");
        return i;
    };
    for (const NetworkPoint& p : network) {
        if (p.junction) continue;
        for (const auto& [link, field] :
             {std::pair{&p.previousNode, "previousNode"}, {&p.nextNode, "nextNode"}})
            if (link->empty()) problems.push_back("'" + p.id + "': " + field + " is missing");
        const int next = resolve(p.id, p.nextNode, "nextNode");
        if (next >= 0) graph.link(graph.find(p.id), next);
        // Called only to report an unknown name; backward links are made in the junction pass.
        resolve(p.id, p.previousNode, "previousNode");
    }
    for (const NetworkPoint& j : network) {
        if (!j.junction) continue;
        const int self = graph.find(j.id);
        for (std::size_t k = 0; k < j.exits.size() && static_cast<int>(k) < j.ways; ++k) {
            const int exit = resolve(j.id, j.exits[k], ("way" + std::to_string(k + 1)).c_str());
            if (exit < 0) continue;
            graph.link(self, exit);
            const NetworkPoint* e = byId[j.exits[k]];
            // Only a path whose nextNode is this junction is entered at its end; other exits
            // already have their forward links.
            if (e->junction || e->nextNode != j.id) continue;
            // Entered at its end: the path is ridden backwards, waypoint by waypoint, to its start.
            std::size_t steps = 0;  // a loop of previous links ends the walk
            // For a path A, B, C ending at this junction, with C as the exit, this links C to B, B
            // to A, and A to the junction before it, where the walk stops.
            for (const NetworkPoint* w = e; w && !w->junction && steps++ < network.size();) {
                const int prev = graph.find(w->previousNode);
                if (prev < 0) break;
                graph.link(graph.find(w->id), prev);
                auto it = byId.find(w->previousNode);
                w = it == byId.end() ? nullptr : it->second;
            }
        }
    }
    return graph;
}
