#pragma once

#include "platform/core/Math.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <string>

class AIVehicle;

// Traffic cars and obstacles for driver tests. The cars carry no body: a test places them, sets
// vehicleSpeed and reads what the driver asks of the body (AIAccel, AISteer, AIBrake).
namespace ai_vehicle_test {

constexpr int kVehicleLayer = 12;
constexpr unsigned kCarRays = 12544;         // Player | Vehicle | Human
constexpr Vec3 kRayPoint{0, 0.6f, 2.3f};     // the rays' origin in the car's frame, just off the bumper
constexpr Vec3 kBodySize{1.8f, 1.4f, 4.4f};  // the body box, its centre 0.7 m up
constexpr float kPhysicsStep = 0.02f;

// A car named and identified `id`, at `at` turned by `yawDegrees` (0 faces +z): tag "Vehicle", layer 12,
// its body box and driver (vehicleStatus AI, forwardSpeed 10, rays on kCarRays), and "RayPoint"
// (id "<id>_ray") at kRayPoint. `driver` adds or overrides driver fields.
nlohmann::json car(const std::string& id, const Vec3& at, float yawDegrees,
                   nlohmann::json driver = nlohmann::json::object());
// A static box on the Vehicle layer: centre and full size, metres.
nlohmann::json box(const std::string& id, const Vec3& centre, const Vec3& size);
// An empty object a car can head for.
nlohmann::json marker(const std::string& id, const Vec3& at);

// Frames of one physics step each.
SceneTestContext::Setup physicsFrames();

AIVehicle& driverOf(SceneTestContext& ctx, const std::string& carId);

// The fields of a junction J for roads(): ways 2, way1 P_3 (two-way), way2 Q_1 (one-way), overridden by
// `fields`.
nlohmann::json junctionFields(nlohmann::json fields = nlohmann::json::object());
// A road P along +z (waypoints at z = 0, 15, 30) into junction J at z = 40. J's other exits: Q_1, the
// start of road Q going +x, and R_7, the end of a seven-waypoint road R coming in along +x from
// x = -45. Junctions J0, J2 and J3 close the far ends. Linked by the authoring pass.
nlohmann::json roads(nlohmann::json junction = junctionFields());
// A car 4.7 m short of J, having come out of P (lastNode P_3).
nlohmann::json carAtJunction(nlohmann::json driver = nlohmann::json::object());
// The fields of a fixture waypoint's Node.
nlohmann::json& nodeFields(nlohmann::json& document, const std::string& waypointId);
// Waypoint n (1-based) of a loaded path.
GameObject* waypoint(SceneTestContext& ctx, const std::string& path, int n);
// Error lines holding `text`.
int errorsWith(const LogCapture& log, const std::string& text);

// The object with `id` anywhere in a scene document (children included), or null.
nlohmann::json* objectById(nlohmann::json& document, const std::string& id);

}  // namespace ai_vehicle_test
