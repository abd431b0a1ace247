#include "level/AutopilotPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kZoneMargin = 3;   // metres kept from a no-touch volume
constexpr float kStartReach = 40;  // metres from the bike a first waypoint may be
constexpr int kStartCandidates = 6;
constexpr float kEndReach = 30;  // metres from a goal's entry the last waypoint may be
constexpr int kEndCandidates = 5;
constexpr float kBehindPenalty = 60;  // metres added for a first waypoint behind the bike
constexpr float kEntryLength = 8;     // metres of straight run into a goal

float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

std::vector<int> nearestPoints(const RoadGraph& graph, const Vec3& at, float reach, int count,
                               const std::function<bool(int)>& usable) {
    std::vector<std::pair<float, int>> found;
    for (int i = 0; i < static_cast<int>(graph.size()); ++i) {
        const float d = flatDistance(graph.position(i), at);
        if (d <= reach && usable(i)) found.push_back({d, i});
    }
    std::sort(found.begin(), found.end());
    if (found.empty()) {
        // Far from every road: the nearest usable point still gives a way.
        const int n = graph.nearest(at, usable);
        if (n >= 0) found.push_back({flatDistance(graph.position(n), at), n});
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < count; ++i)
        out.push_back(found[i].second);
    return out;
}

float segmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec2 pa(p.x - a.x, p.z - a.z), ab(b.x - a.x, b.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(pa, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ab * t);
}

}  // namespace

GoalApproach approachOf(const GoalVolume& goal, const Vec3& from) {
    GoalApproach a;
    if (goal.kind == GoalVolume::Kind::Garage) {
        // The garage's walls close its +x side and the back of its flanks; its bay opens towards -x
        // at the kerb, so the bike turns in straight off the road.
        a.stop = goal.local({0.2f, 0, 0});
        a.entry = {goal.local({-2.5f, 0, 0})};
        return a;
    }
    // The charger's pillar stands on the bay's +x side: stop a little towards -x of the volume.
    a.stop = goal.kind == GoalVolume::Kind::Charger ? goal.local({0.1f, 0, 0}) : goal.centre;
    a.stop.y = goal.origin.y;
    const Vec3 axis = goal.rotation * Vec3(0, 0, 1);
    const Vec3 back =
        flatDistance(a.stop - axis * kEntryLength, from) < flatDistance(a.stop + axis * kEntryLength, from)
            ? -axis
            : axis;
    a.entry = {a.stop + back * kEntryLength, a.stop + back * (goal.half.z + 0.5f)};
    return a;
}

std::optional<RidePlan> planRide(const RoadGraph& graph, const std::vector<GoalVolume>& zones,
                                 const Vec3& from, const Vec3& heading, const GoalVolume& goal,
                                 std::string& why) {
    auto blocked = [&](int p) {
        for (const GoalVolume& z : zones)
            if (z.contains(graph.position(p), kZoneMargin)) return true;
        return false;
    };
    auto usable = [&](int p) { return !blocked(p); };
    const GoalApproach first = approachOf(goal, from);
    const std::vector<int> starts = nearestPoints(graph, from, kStartReach, kStartCandidates, usable);
    const std::vector<int> ends =
        nearestPoints(graph, first.entry.front(), kEndReach, kEndCandidates, usable);
    if (starts.empty() || ends.empty()) {
        why = "no road point near the bike or the goal";
        return std::nullopt;
    }
    const Vec2 ahead = glm::length(Vec2(heading.x, heading.z)) > 1e-4f
                           ? glm::normalize(Vec2(heading.x, heading.z))
                           : Vec2(0, 1);
    float bestCost = std::numeric_limits<float>::max();
    std::optional<RoadRoute> best;
    for (int s : starts) {
        const Vec3 sp = graph.position(s);
        const Vec2 toStart(sp.x - from.x, sp.z - from.z);
        float lead = glm::length(toStart);
        if (lead > 3 && glm::dot(toStart, ahead) < 0) lead += kBehindPenalty;
        for (int e : ends) {
            const std::optional<RoadRoute> route = findRoute(graph, s, e, blocked);
            if (!route) continue;
            const float cost = lead + route->length + flatDistance(graph.position(e), first.entry.front());
            if (cost < bestCost) bestCost = cost, best = route;
        }
    }
    if (!best) {
        why = "no way on the roads to the goal";
        return std::nullopt;
    }
    // Join the route where the bike is: skip the points of its first segments that lie behind.
    const std::vector<int>& r = best->points;
    std::size_t join = 0;
    float nearest = std::numeric_limits<float>::max();
    for (std::size_t k = 0; k + 1 < r.size() && k < 3; ++k) {
        const float d = segmentDistance(from, graph.position(r[k]), graph.position(r[k + 1]));
        if (d < nearest) nearest = d, join = k + 1;
    }
    if (r.size() == 1) join = 0;
    RidePlan plan;
    auto add = [&](const Vec3& p, int road) {
        plan.points.push_back(p);
        plan.roads.push_back(road);
    };
    add(from, -1);
    for (std::size_t k = join; k < r.size(); ++k) add(graph.position(r[k]), r[k]);
    // Into the goal, the entry side chosen from where the road ends.
    const GoalApproach in = approachOf(goal, plan.points.back());
    for (const Vec3& p : in.entry) add(p, -1);
    add(in.stop, -1);
    return plan;
}
