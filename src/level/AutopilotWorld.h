#pragma once

#include "level/RoadRoute.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

class GameObject;
class Scene;

// A level volume as the autopilot sees it: a box in the world.
struct GoalVolume {
    enum class Kind { Spot, Charger, Garage, Zone };
    Kind kind = Kind::Spot;
    Vec3 centre{0};  // world position of the box's middle
    Quat rotation{1, 0, 0, 0};
    Vec3 half{0.5f};  // metres, in the box's own axes
    Vec3 origin{0};   // the object's own position (the template root)
    const GameObject* object = nullptr;

    // On the ground plane, with `margin` metres around the box (negative shrinks it).
    bool contains(const Vec3& p, float margin = 0) const;
    // A point given in the object's frame (template coordinates, metres), in the world.
    Vec3 local(const Vec3& offset) const;
};

// The goals of the level being played: what its objective needs and where it must not go.
struct LevelGoals {
    std::optional<GoalVolume> charger, garage, spot;
    std::vector<GoalVolume> zones;
};

// Finds the active level's volumes by their components (ParkIt, ChargingPoint, RepairPoint,
// CollisionDetector) on the objects shown now: the other levels' groups are switched off.
LevelGoals findLevelGoals(const Scene& scene);

// The scene's road network (its Node and WaysControl components), linked the way traffic rides it.
RoadGraph sceneRoadGraph(const Scene& scene, std::vector<std::string>& problems);

// The scene object of each point of a graph `sceneRoadGraph` built (its waypoint or junction), by index.
std::vector<Ref<GameObject>> sceneRoadObjects(const Scene& scene, const RoadGraph& graph);
