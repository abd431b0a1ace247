/*
 * Adds the level components to the registry, each class paired with a name string. The calls do
 * not depend on one another, and nothing here discovers types by itself, so a new component needs
 * its own include and add call.
 */
#include "level/LevelTypes.h"

#include "level/BikeController.h"
#include "level/BikeRotation.h"
#include "level/CameraAnimationManager.h"
#include "level/CameraController.h"
#include "level/ChargingPoint.h"
#include "level/CollisionDetector.h"
#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "level/IntroRig.h"
#include "level/LevelsManager.h"
#include "level/ParkIt.h"
#include "level/RainLook.h"
#include "level/RepairPoint.h"
#include "level/Revive_Script.h"
#include "level/RotateCameraOnTouch.h"
#include "level/SelfDestroyScript.h"
#include "platform/core/ComponentRegistry.h"

// Each name is a literal separate from the template argument: renaming a class in C++ leaves its
// scene name as it was, while changing the literal changes the name that scenes must use.
void registerLevelTypes(ComponentRegistry& registry) {
    registry.add<LevelsManager>("LevelsManager");
    registry.add<BikeController>("BikeController");
    registry.add<GameController>("GameController");
    registry.add<GamePlayUIController>("GamePlayUIController");
    registry.add<ParkIt>("ParkIt");
    registry.add<ChargingPoint>("ChargingPoint");
    registry.add<RepairPoint>("RepairPoint");
    registry.add<CollisionDetector>("CollisionDetector");
    registry.add<Revive_Script>("Revive_Script");
    registry.add<SelfDestroyScript>("SelfDestroyScript");
    registry.add<CameraAnimationManager>("CameraAnimationManager");
    registry.add<RainLook>("RainLook");
    registry.add<CameraController>("CameraController");
    registry.add<BikeRotation>("BikeRotation");
    registry.add<RotateCameraOnTouch>("RotateCameraOnTouch");
    registry.add<IntroRig>("IntroRig");
}
