#include "level/BikeController.h"

#include "bike/BikeCamera.h"
#include "level/LevelObjects.h"
#include "menus/BikeSelectionUI.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "state/Constant.h"

namespace {
Ref<Transform> transformOf(GameObject* object) {
    return object ? Ref<Transform>(&object->transform(), object->liveness()) : Ref<Transform>();
}
}  // namespace

void BikeController::describe(Fields& f) {
    f("bikes", bikes)("Pelvis", Pelvis)("MyCamera", MyCamera)("PlayerSpawnPoints", PlayerSpawnPoints);
}

void BikeController::awake() {
    const int i = Constant::bikeIndex;
    if (i < 0 || i >= BikeSelectionUI::kBikeCount)
        Log::info("BikeController: bike index {} is outside 0..{}; bike index 0 is ridden", i,
                  BikeSelectionUI::kBikeCount - 1);
    else if (!BikeSelectionUI::owns(prefs(), i))
        Log::info("BikeController: bike index {} is not owned (\"{}\" is not 1); bike index 0 is ridden", i,
                  BikeSelectionUI::ownershipKey(i));
    else
        return;
    Constant::bikeIndex = 0;
}

void BikeController::start() {
    const int i = Constant::bikeIndex;
    const int level = Constant::levelControllerVar;
    Log::info("{}", i);
    GameObject* bike = level::entry(bikes, i);
    // A bike index or level index the scene has no entry for leaves the scene as it is, and says so.
    if (!bike) {
        Log::error("BikeController on '{}': no bike for bike index {}", gameObject().name(), i);
        return;
    }
    bike->setActive(true);
    if (BikeCamera* camera = scene().findObjectOfType<BikeCamera>()) {
        camera->target = transformOf(bike);
        camera->BikerMan = transformOf(level::entry(Pelvis, i));
    }
    Transform* spawn = level::entry(PlayerSpawnPoints, level);
    if (!spawn) {
        Log::error("BikeController on '{}': no spawn point for level index {}", gameObject().name(), level);
        return;
    }
    bike->transform().setPosition(spawn->position());
    bike->transform().setRotation(spawn->rotation());
    // The body takes the pose now as well: the riding model steers the body's own rotation from its
    // first frame on, and would otherwise turn the bike back the way the scene had it.
    if (Rigidbody* body = bike->getComponent<Rigidbody>())
        body->teleport(spawn->position(), spawn->rotation());
}
