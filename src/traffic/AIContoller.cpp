#include "traffic/AIContoller.h"

#include "platform/core/Fields.h"

GameObject* AIContoller::playerObject() {
    const AIContoller* m = manager.get();
    return m ? m->player.get() : nullptr;
}

void AIContoller::describe(Fields& f) { f("playerCamera", playerCamera)("player", player); }

void AIContoller::awake() {
    Component* rig = playerCamera.get();
    player = rig ? rig->gameObject().ref() : Ref<GameObject>();
    manager = refTo(this);
}
