/*
 * Copies the position and rotation of the current level's spawn point, taken from the
 * BikeController's list, to this object once at start; without such an entry it logs the level
 * index and leaves the transform alone.
 */
#include "level/IntroRig.h"

#include "level/BikeController.h"
#include "level/LevelObjects.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "state/Constant.h"

void IntroRig::start() {
    const int level = Constant::levelControllerVar;
    const BikeController* bikes = scene().findObjectOfType<BikeController>(true);
    const Transform* spawn = bikes ? level::entry(bikes->PlayerSpawnPoints, level) : nullptr;
    if (!spawn) {
        Log::info(
            "IntroRig on '{}': no spawn point for level index {}; the intro cameras stay where they are",
            gameObject().name(), level);
        return;
    }
    transform().setPositionAndRotation(spawn->position(), spawn->rotation());
}
