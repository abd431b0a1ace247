#include "level/IntroRig.h"

#include "level/BikeController.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "state/Constant.h"

void IntroRig::start() {
    const int level = Constant::levelControllerVar;
    const BikeController* bikes = scene().findObjectOfType<BikeController>(true);
    const Transform* spawn = nullptr;
    if (bikes && level >= 0 && level < static_cast<int>(bikes->PlayerSpawnPoints.size()))
        spawn = bikes->PlayerSpawnPoints[static_cast<std::size_t>(level)].get();
    if (!spawn) {
        Log::info(
            "IntroRig on '{}': no spawn point for level index {}; the intro cameras stay where they are",
            gameObject().name(), level);
        return;
    }
    transform().setPositionAndRotation(spawn->position(), spawn->rotation());
}
