/*
 * Builds the JSON scenes the driver tests load and looks things up in them. Before loading, car,
 * box, marker and roads produce document parts, and objectById and nodeFields give access for
 * editing them in place. After loading, driverOf and waypoint reach the live objects through the
 * context. Fields passed by a test replace the defaults key by key.
 */
#include "traffic/AIVehicleScene.h"

#include "traffic/AIVehicle.h"
#include "traffic/RoadFixture.h"

#include <algorithm>

namespace ai_vehicle_test {

using json = nlohmann::json;

namespace {
json position(const Vec3& p) { return json::array({p.x, p.y, p.z}); }

// Searches depth first, children before the next sibling, and returns the first match. The pointer
// goes into the document, so adding to an array that holds the object can invalidate it.
json* findIn(json& objects, const std::string& id) {
    for (json& o : objects) {
        if (o.value("id", std::string()) == id) return &o;
        if (o.contains("children"))
            if (json* found = findIn(o["children"], id)) return found;
    }
    return nullptr;
}
}  // namespace

// The ray child's id is built from the car's, so several cars in one scene each find their own ray
// origin. The box centre is raised by half its height, which puts the underside at the car's y.
json car(const std::string& id, const Vec3& at, float yawDegrees, json driver) {
    json fields = {{"type", "AIVehicle"},
                   {"vehicleStatus", "AI"},
                   {"forwardSpeed", 10},
                   {"raycastPoint", "#" + id + "_ray"},
                   {"layerMask", kCarRays}};
    for (auto& [key, value] : driver.items()) fields[key] = value;
    return {{"id", id},
            {"name", id},
            {"tag", "Vehicle"},
            {"layer", kVehicleLayer},
            {"position", position(at)},
            {"rotation", json::array({0, yawDegrees, 0})},
            {"components", json::array({fields,
                                        {{"type", "BoxCollider"},
                                         {"size", position(kBodySize)},
                                         {"center", json::array({0, kBodySize.y / 2, 0})}}})},
            {"children",
             json::array({{{"id", id + "_ray"}, {"name", "RayPoint"}, {"position", position(kRayPoint)}}})}};
}

// Layer 12 is bit 4096 of kCarRays (256 + 4096 + 8192 = 12544), so the cars' rays hit the box.
json box(const std::string& id, const Vec3& centre, const Vec3& size) {
    return {{"id", id},
            {"name", id},
            {"layer", kVehicleLayer},
            {"position", position(centre)},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", position(size)}}})}};
}

// It has no collider, so rays pass through a target.
json marker(const std::string& id, const Vec3& at) {
    return {{"id", id}, {"name", id}, {"position", position(at)}};
}

SceneTestContext::Setup physicsFrames() {
    SceneTestContext::Setup s;
    s.frameTime = kPhysicsStep;
    return s;
}

// The car must be loaded and carry an AIVehicle; the result is dereferenced unchecked.
AIVehicle& driverOf(SceneTestContext& ctx, const std::string& carId) {
    return *ctx.object(carId)->getComponent<AIVehicle>();
}

json* objectById(json& document, const std::string& id) { return findIn(document["objects"], id); }

json junctionFields(json fields) {
    json out = {{"ways", 2}, {"way1", "#P_3"}, {"way2", "#Q_1"}, {"way1Mode", 1}, {"way2Mode", 0}};
    for (auto& [key, value] : fields.items()) out[key] = value;
    return out;
}

json roads(json junction) {
    std::vector<Vec3> r;
    // Counts down so that R_1 is the far end at x = -45 and R_7, at x = -15, lies next to J.
    for (int i = 6; i >= 0; --i) r.push_back({-15.0f - 5 * i, 0, 40});
    RoadFixture f;
    f.junction("J0", {0, 0, -15}, {{"ways", 1}, {"way1", "#P_1"}})
        .path("P", {{0, 0, 0}, {0, 0, 15}, {0, 0, 30}}, "J0", "J")
        .junction("J", {0, 0, 40}, std::move(junction))
        .path("Q", {{15, 0, 40}, {30, 0, 40}}, "J", "J2")
        .junction("J2", {45, 0, 40}, {{"ways", 1}, {"way1", "#Q_2"}})
        .path("R", r, "J3", "J")
        .junction("J3", {-55, 0, 40}, {{"ways", 1}, {"way1", "#R_1"}});
    return f.linked();
}

json carAtJunction(json driver) {
    json fields = {{"currentNode", "#P_3"},
                   {"lastNode", "#P_3"},
                   {"nextNode", "#J"},
                   {"wayMove", "Right"},
                   {"myStatue", "PreviousPoint"}};
    for (auto& [key, value] : driver.items()) fields[key] = value;
    // The ray point is at 33 + 2.3 = 35.3, which leaves 4.7 m to J at z = 40.
    return car("Car", {0, 0, 33}, 0, fields);
}

json& nodeFields(json& document, const std::string& waypointId) {
    // Relies on the Node being the waypoint's first component and on the id existing.
    return (*objectById(document, waypointId))["components"][0];
}

GameObject* waypoint(SceneTestContext& ctx, const std::string& path, int n) {
    // Children are indexed from 0, and their order must be the waypoint order.
    return &ctx.object(path)->transform().child(n - 1)->gameObject();
}

int errorsWith(const LogCapture& log, const std::string& text) {
    // Counts lines, so a line holding the text twice counts once.
    return static_cast<int>(
        std::count_if(log.errors().begin(), log.errors().end(),
                      [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

}  // namespace ai_vehicle_test
