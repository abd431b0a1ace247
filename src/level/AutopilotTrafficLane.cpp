#include "level/AutopilotTrafficLane.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

Vec2 flat(const Vec3& v) { return {v.x, v.z}; }
// The world's right of a heading (x, z) on the ground.
Vec2 rightOf(const Vec2& d) { return {d.y, -d.x}; }

constexpr float kStraight = 0.15f;  // sine of the turn below which a corner counts as straight
constexpr float kLongestMiter = 3;  // times the offset a corner point may move

struct Side {
    Vec2 normal;  // right of the riding direction along the segment
    float offset;
};

}  // namespace

void keepRight(RidePlan& plan, const RoadGraph& graph, float offset) {
    const std::size_t n = plan.points.size();
    if (n < 2 || plan.roads.size() != n) return;
    auto road = [&](std::size_t i) { return plan.roads[i]; };
    // A segment between two road points lies on a two-way road when every waypoint at its ends is on
    // one (a junction point takes the road of the waypoint it joins).
    auto segment = [&](std::size_t a, std::size_t b) -> std::optional<Side> {
        if (road(a) < 0 || road(b) < 0) return std::nullopt;
        const Vec2 d = flat(plan.points[b]) - flat(plan.points[a]);
        if (glm::length(d) < 1e-3f) return std::nullopt;
        bool anyWaypoint = false, twoWay = true;
        for (const int p : {road(a), road(b)}) {
            if (graph.junction(p)) continue;
            anyWaypoint = true;
            twoWay = twoWay && graph.twoWay(p);
        }
        return Side{rightOf(glm::normalize(d)), anyWaypoint && twoWay ? offset : 0.0f};
    };
    std::vector<Vec3> moved = plan.points;
    for (std::size_t i = 0; i < n; ++i) {
        if (road(i) < 0) continue;
        const std::optional<Side> in = i > 0 ? segment(i - 1, i) : std::nullopt;
        const std::optional<Side> out = i + 1 < n ? segment(i, i + 1) : std::nullopt;
        Vec2 shift{0, 0};
        if (in && out) {
            const Vec2 a = in->normal, b = out->normal;
            const float det = a.x * b.y - a.y * b.x;
            if (std::abs(det) < kStraight) {
                // Straight on (or a turn back, which the roads never ask for): the shifts' middle.
                shift = glm::dot(a, b) > 0 ? (a * in->offset + b * out->offset) * 0.5f : a * in->offset;
            } else {
                // The point that lies `offset` to the right of both segments' lines.
                shift = {(in->offset * b.y - out->offset * a.y) / det,
                         (a.x * out->offset - b.x * in->offset) / det};
                const float most = kLongestMiter * std::max(in->offset, out->offset);
                if (glm::length(shift) > most) shift *= most / glm::length(shift);
            }
        } else if (in || out) {
            const Side& s = in ? *in : *out;
            shift = s.normal * s.offset;
        }
        moved[i].x += shift.x;
        moved[i].z += shift.y;
    }
    plan.points = std::move(moved);
}

std::vector<JunctionEntry> junctionEntries(const RidePlan& plan, const RoadGraph& graph) {
    std::vector<JunctionEntry> entries;
    for (std::size_t i = 0; i + 1 < plan.roads.size() && i + 1 < plan.points.size(); ++i) {
        const int w = plan.roads[i], j = plan.roads[i + 1];
        if (w >= 0 && j >= 0 && !graph.junction(w) && graph.junction(j)) entries.push_back({i, w, j});
    }
    return entries;
}

std::vector<float> distancesAlong(const RidePlan& plan) {
    std::vector<float> at;
    float s = 0;
    for (std::size_t i = 0; i < plan.points.size(); ++i) {
        if (i > 0) s += glm::length(flat(plan.points[i]) - flat(plan.points[i - 1]));
        at.push_back(s);
    }
    return at;
}

std::vector<RoadStretch> roadStretches(const RidePlan& plan, const RoadGraph& graph) {
    std::vector<RoadStretch> stretches;
    const std::vector<float> along = distancesAlong(plan);
    auto waypoint = [&](std::size_t i) { return plan.roads[i] >= 0 && !graph.junction(plan.roads[i]); };
    for (std::size_t i = 0; i + 1 < plan.points.size() && i + 1 < plan.roads.size(); ++i) {
        if (!waypoint(i) || !waypoint(i + 1)) continue;
        const bool twoWay = graph.twoWay(plan.roads[i]) && graph.twoWay(plan.roads[i + 1]);
        if (!stretches.empty() && stretches.back().to == along[i] && stretches.back().twoWay == twoWay)
            stretches.back().to = along[i + 1];
        else
            stretches.push_back({along[i], along[i + 1], twoWay});
    }
    return stretches;
}
