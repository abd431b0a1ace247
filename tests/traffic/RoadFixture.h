#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// Small road networks written in tests: junctions, paths of waypoints between them, traffic lights
// and the player, named and linked by the authoring pass (vantrel-author link-paths) before loading,
// as the game's own scenes are.
class RoadFixture {
public:
    // The traffic manager ("TrafficManager") with the player ("Player", id "player") at `at`.
    RoadFixture& player(const Vec3& at);
    // A junction named and identified `id`, with its WaysControl fields.
    RoadFixture& junction(const std::string& id, const Vec3& at,
                          nlohmann::json fields = nlohmann::json::object());
    // A path named and identified `id` with a waypoint (id "<id>_<n>", a trigger sphere on it) at each
    // point. `from` becomes the first waypoint's previousNode, `to` the last one's nextNode (ids; ""
    // leaves the link out).
    RoadFixture& path(const std::string& id, const std::vector<Vec3>& points, const std::string& from,
                      const std::string& to, nlohmann::json fields = nlohmann::json::object());
    // A traffic light showing waypoint `waypointId`, with active lamps named and identified
    // "<id>_red", "<id>_yellow", "<id>_green".
    RoadFixture& light(const std::string& id, const std::string& waypointId, const Vec3& at);
    RoadFixture& object(nlohmann::json description);

    // The scene as written, before the authoring pass.
    nlohmann::json unlinked() const;
    // The scene after the authoring pass.
    nlohmann::json linked() const;

private:
    nlohmann::json objects_ = nlohmann::json::array();
};

// The id of waypoint n (1-based) of a fixture path.
std::string waypointId(const std::string& path, int n);
