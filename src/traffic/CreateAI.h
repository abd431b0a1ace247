#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/physics/PhysicsTypes.h"

#include <memory>

class AIContoller;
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
};
