#pragma once

#include "level/AutopilotWorld.h"

#include <optional>
#include <string>
#include <vector>

// Where the bike stops in a goal volume and the way it rides in.
struct GoalApproach {
    Vec3 stop{0};             // world point the bike stops on
    std::vector<Vec3> entry;  // points before the stop, in riding order
};

// The stop and entry of a goal, with the bike coming from `from`: into a parking spot or a charger
// along its long side (a charger's pillar stands beside its bay), into a garage through its open side.
GoalApproach approachOf(const GoalVolume& goal, const Vec3& from);

// A ride on the ground, and the road point each of its points stands for (-1 for the bike's own place
// and the goal's run-in).
struct RidePlan {
    std::vector<Vec3> points;
    std::vector<int> roads;
};

// A path on the ground from the bike to a goal: along the road network from a waypoint near the bike
// (preferring one ahead of it) to the waypoint that leads best into the goal, keeping waypoints inside
// the no-touch volumes out; then the goal's entry and stop. Nothing, with `why`, when no road leads
// there.
std::optional<RidePlan> planRide(const RoadGraph& graph, const std::vector<GoalVolume>& zones,
                                 const Vec3& from, const Vec3& heading, const GoalVolume& goal,
                                 std::string& why);
