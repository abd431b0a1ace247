#include "game/BackToScene.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"

void BackToScene::describe(Fields& f) { f("scene", scene); }

void BackToScene::update() {
    const InputSystem* input = runtime().system<InputSystem>();
    if (!input || !input->backPressed()) return;
    if (!runtime().assets().sceneFile(scene)) {
        // A wrong target leaves the player where they are rather than ending the game.
        if (!reported_) Log::error("back key: no scene named \"{}\"", scene);
        reported_ = true;
        return;
    }
    runtime().loadScene(scene);
}
