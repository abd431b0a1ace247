#include "game/SceneLauncher.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"

void SceneLauncher::describe(Fields& f) { f.handler("Open", &SceneLauncher::Open).handler("Quit", &SceneLauncher::Quit); }

void SceneLauncher::Open(std::string sceneName) {
    if (!runtime().assets().sceneFile(sceneName)) {
        // A button pointing at a scene that is not there must not end the game.
        Log::error("boot screen: no scene named \"{}\"", sceneName);
        return;
    }
    runtime().loadScene(sceneName);
}

void SceneLauncher::Quit() { runtime().quit(0); }

void SceneLauncher::update() {
    if (InputSystem* input = runtime().system<InputSystem>(); input && input->backPressed()) Quit();
}
