#include "traffic/AIContoller.h"

#include "platform/core/Fields.h"

GameObject* AIContoller::playerObject() {
    const AIContoller* m = manager.get();
    return m ? m->player.get() : nullptr;
}

void AIContoller::describe(Fields& f) {
    f("showStatus", showStatus)("maxVehicles", maxVehicles)("maxHumans", maxHumans)(
        "vehicleCamera", vehicleCamera)("playerCamera", playerCamera)("vehiclesPrefabs", vehiclesPrefabs)(
        "humansPrefabs", humansPrefabs)("currentVehicles", currentVehicles)("currentHumans", currentHumans)(
        "player", player)("frameCount", frameCount)("dt", dt)("fps", fps)("updateRate", updateRate);
}

void AIContoller::awake() {
    Component* rig = playerCamera.get();
    player = rig ? rig->gameObject().ref() : Ref<GameObject>();
    manager = refTo(this);
}

void AIContoller::update() {}

void AIContoller::onOverlay() {}
