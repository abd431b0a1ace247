#pragma once

#include "level/AutopilotPlan.h"
#include "level/AutopilotTraffic.h"
#include "level/RoadRoute.h"

#include <cstddef>
#include <vector>

// Moves a planned ride into the right-hand lane where the road is two-way (the city drives on the
// right, and its cars keep 3..3.5 m right of the waypoint line): every road point goes `offset` metres
// to the right of the way the ride passes it, a corner to where the two shifted lines meet (inside on a
// right turn, wide on a left one). One-way roads, the bike's own place and the goal's run-in stay.
void keepRight(RidePlan& plan, const RoadGraph& graph, float offset);

// A place where the ride enters a junction: the waypoint before the junction point. A light on that
// waypoint that is not Go holds the bike there.
struct JunctionEntry {
    std::size_t point = 0;  // index into the plan's points
    int waypoint = -1;      // road points of the waypoint and the junction
    int junction = -1;
};
std::vector<JunctionEntry> junctionEntries(const RidePlan& plan, const RoadGraph& graph);

// Metres along the plan's points (on the ground) to each of them.
std::vector<float> distancesAlong(const RidePlan& plan);

// The stretches of the ride along one road between junctions: from waypoint to waypoint of one path,
// two-way or not.
std::vector<RoadStretch> roadStretches(const RidePlan& plan, const RoadGraph& graph);
