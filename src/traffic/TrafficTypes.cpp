/*
 * Passes the component classes of roads, cars and walkers to the registry, each with a string
 * equal to its class name.
 */
#include "traffic/TrafficTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "traffic/AICharacterControl.h"
#include "traffic/AIContoller.h"
#include "traffic/AIVehicle.h"
#include "traffic/CreateAI.h"
#include "traffic/DestroyGameObject.h"
#include "traffic/Node.h"
#include "traffic/RoadNetworkView.h"
#include "traffic/SortPaths.h"
#include "traffic/SortWays.h"
#include "traffic/ThirdPersonCharacter.h"
#include "traffic/TrafficLight.h"
#include "traffic/VehicleControl.h"
#include "traffic/VehiclePath.h"
#include "traffic/WaysControl.h"

// The compiler does not check these strings against the types, so renaming a class leaves its
// registered name as it was. A new component type needs its own line here to be registered along
// with the others.
void registerTrafficTypes(ComponentRegistry& registry) {
    registry.add<Node>("Node");
    registry.add<VehiclePath>("VehiclePath");
    registry.add<WaysControl>("WaysControl");
    registry.add<TrafficLight>("TrafficLight");
    registry.add<SortPaths>("SortPaths");
    registry.add<SortWays>("SortWays");
    // The string has the same spelling as the class; changing only one of them would make the two
    // differ.
    registry.add<AIContoller>("AIContoller");
    registry.add<RoadNetworkView>("RoadNetworkView");
    registry.add<AIVehicle>("AIVehicle");
    registry.add<VehicleControl>("VehicleControl");
    registry.add<CreateAI>("CreateAI");
    registry.add<DestroyGameObject>("DestroyGameObject");
    registry.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    registry.add<AICharacterControl>("AICharacterControl");
}
