#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"

#include <memory>
#include <set>
#include <string>

class AIContoller;
class AIVehicle;
class Node;
class Template;

// The traffic spawner: from level index 3 on it places cars on waypoints 70..110 m away that the
// main camera does not see, and pedestrians on the walking surface within about 200 m, up to the
// manager's limits. Distances are measured from its own position, so it rides along with the bike.
class CreateAI : public Behaviour {
public:
    static constexpr float kSearchRadius = 300;
    static constexpr float kNearest = 70, kFarthest = 110;  // metres, both excluded
    static constexpr float kHumanRadius = 200;
    static constexpr float kHumanClearance = 25;

    LayerMask nodeMask = kAllLayers;  // layers searched for waypoints
    float InstantiateTime = 2.0f;     // seconds between attempts
    float vehicleTimer = 0;
    float humanTimer = 0;
    bool createVehicles = true;
    bool createHumans = true;
    Ref<AIContoller> AICScript;
    Ref<GameObject> AiVehicleCreated;           // the car of the last successful attempt
    std::shared_ptr<const Template> AIVehicle;  // the car template drawn for the current attempt
    float offsetDistance = 25;                  // metres around a waypoint that must be free of cars
    int randomWay = 0;                          // last direction draw on a two-way waypoint (1 or 2)

    void describe(Fields& f) override;
    void awake() override;
    void update() override;

    // Tries to place one car at the waypoint.
    void InstantiateVehicle(Node& CurrentNode);
    // Tries to place one pedestrian from the template.
    void CeateAIHuman(const std::shared_ptr<const Template>& prefab);

private:
    // A path's child without a Node: one error line per object.
    void reportWaypointWithoutNode(const GameObject& object);
    // Whether the template drawn into `AIVehicle` (slot `slot` of the list) can give a car; an empty
    // slot is reported once.
    bool usableTemplate(std::size_t slot);
    // A copy of the car template, not yet woken (under an inactive holder), or null (and one error
    // line per template) when it cannot drive.
    GameObject* instantiateChecked(const Template& prefab, const Vec3& position);
    // Turns and moves a new car onto the road at the waypoint and sets up its driver.
    void placeOnRoad(GameObject& car, ::AIVehicle& driver, Node& waypoint);

    Ref<GameObject> checkHolder_;         // inactive parent of copies still being looked at
    std::set<std::string> reported_;      // empty slots and waypoints already named in an error
    std::set<std::string> badTemplates_;  // car templates that cannot give a car
};
