/*
 * Builds scene JSON for road tests piece by piece. Each builder method appends objects to one
 * shared array and returns the fixture, so calls can be chained and the objects keep the order of
 * the calls. References between objects are "#" plus an id, and they may name an object that is
 * added later. unlinked() wraps the array as a scene, and linked() sends that through the
 * authoring pass.
 */
#include "traffic/RoadFixture.h"

#include "author/LinkPaths.h"

using json = nlohmann::json;

namespace {
json position(const Vec3& p) { return json::array({p.x, p.y, p.z}); }
}  // namespace

std::string waypointId(const std::string& path, int n) { return path + "_" + std::to_string(n); }

// The manager's playerCamera points straight at the player object. Both ids are fixed, so a second
// call would duplicate them.
RoadFixture& RoadFixture::player(const Vec3& at) {
    objects_.push_back({{"id", "player"},
                        {"name", "Player"},
                        {"position", position(at)},
                        {"components", json::array({{{"type", "HookRecorder"}}})}});
    objects_.push_back(
        {{"id", "trafficManager"},
         {"name", "TrafficManager"},
         {"components", json::array({{{"type", "AIContoller"}, {"playerCamera", "#player"}}})}});
    return *this;
}

RoadFixture& RoadFixture::junction(const std::string& id, const Vec3& at, json fields) {
    // fields is the method's own copy, so setting the type leaves the caller's object untouched.
    fields["type"] = "WaysControl";
    objects_.push_back(
        {{"id", id}, {"name", id}, {"position", position(at)}, {"components", json::array({fields})}});
    return *this;
}

RoadFixture& RoadFixture::path(const std::string& id, const std::vector<Vec3>& points,
                               const std::string& from, const std::string& to, json fields) {
    fields["type"] = "VehiclePath";
    json children = json::array();
    // With three points, i = 0 gets previousNode and i = 2 gets nextNode, while the middle one
    // gets neither here. A single point is both first and last and can get both.
    for (std::size_t i = 0; i < points.size(); ++i) {
        json node = {{"type", "Node"}};
        if (i == 0 && !from.empty()) node["previousNode"] = "#" + from;
        if (i + 1 == points.size() && !to.empty()) node["nextNode"] = "#" + to;
        // No name is written, since naming waypoints is left to the authoring pass.
        children.push_back(
            {{"id", waypointId(id, static_cast<int>(i + 1))},
             {"position", position(points[i])},
             {"components",
              json::array({node, {{"type", "SphereCollider"}, {"isTrigger", true}, {"radius", 1.5}}})}});
    }
    objects_.push_back(
        {{"id", id}, {"name", id}, {"components", json::array({fields})}, {"children", children}});
    return *this;
}

RoadFixture& RoadFixture::light(const std::string& id, const std::string& waypoint, const Vec3& at) {
    // The lamp ids must match the three references below: light "L" has children L_red, L_yellow
    // and L_green.
    json lamps = json::array();
    for (const char* colour : {"red", "yellow", "green"})
        lamps.push_back({{"id", id + "_" + colour}, {"name", id + "_" + colour}});
    objects_.push_back({{"id", id},
                        {"name", "TrafficLight"},
                        {"position", position(at)},
                        {"components", json::array({{{"type", "TrafficLight"},
                                                     {"currentNode", "#" + waypoint},
                                                     {"redLight", "#" + id + "_red"},
                                                     {"yellowLight", "#" + id + "_yellow"},
                                                     {"greenLight", "#" + id + "_green"}}})},
                        {"children", lamps}});
    return *this;
}

RoadFixture& RoadFixture::object(json description) {
    objects_.push_back(std::move(description));
    return *this;
}

json RoadFixture::unlinked() const { return {{"objects", objects_}}; }

// The two sides use different JSON types, so the scene crosses over as text both ways. The pass
// changes only that copy, and objects_ stays unlinked, so more objects can be added and linked()
// called again.
json RoadFixture::linked() const {
    author::SceneJson document = author::SceneJson::parse(unlinked().dump());
    author::linkPaths(document);
    return json::parse(document.dump());
}
