#include "level/LevelTypes.h"

#include "level/BikeController.h"
#include "level/LevelsManager.h"
#include "platform/core/ComponentRegistry.h"

void registerLevelTypes(ComponentRegistry& registry) {
    registry.add<LevelsManager>("LevelsManager");
    registry.add<BikeController>("BikeController");
}
