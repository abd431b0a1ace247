#pragma once

#include "platform/core/Math.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// A content folder for traffic tests with a small car template built like the game's cars
// ("CarFixture": tag "Vehicle", layer 12, a body box, a driver, a car body with four wheels, a
// recycler) and broken ones: "CarNoDriver" (no AIVehicle) and "CarTwoWheels" (two wheels set).
class SpawnerAssets {
public:
    SpawnerAssets();
    SceneTestContext::Setup setup(float frameTime = 1.0f / 60.0f) const;

private:
    TempDir dir_;
};

// Scene objects of a spawner test. The spawner ("Spawner") and the player ("Player") stand at the
// origin, 1 m up; the ground is a static box whose top is at y = 0, 500 m square.
namespace spawner_scene {

nlohmann::json ground();
// The manager with the player and the car templates (names; null for an empty slot).
nlohmann::json manager(const nlohmann::json& templates, int maxVehicles = 8);
nlohmann::json player(const Vec3& at = {0, 1, 0});
nlohmann::json spawner(const Vec3& at = {0, 1, 0});
// A camera tagged "MainCamera" at the origin looking along +z.
nlohmann::json camera();
// A waypoint: a Node (mode, widthDistance and links in `fields`) with its trigger sphere on layer 11.
nlohmann::json waypoint(const std::string& id, const Vec3& at,
                        nlohmann::json fields = nlohmann::json::object());
// A static box tagged `tag`.
nlohmann::json taggedBox(const std::string& id, const std::string& tag, const Vec3& at);
nlohmann::json scene(const std::vector<nlohmann::json>& objects);

}  // namespace spawner_scene

// The live cars the spawner made (objects named "AIVehicle").
std::vector<GameObject*> spawnedCars(const Scene& scene);
