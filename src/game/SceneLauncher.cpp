/*
 * Opens scenes by name and guards quitting with a dialog. The dialog's own active flag is the only
 * state: Open() refuses while it is up, and the back key toggles it through AskQuit() and
 * CancelQuit().
 */
#include "game/SceneLauncher.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"

void SceneLauncher::describe(Fields& f) {
    f("quitDialog", quitDialog);
    f.handler("Open", &SceneLauncher::Open)
        .handler("Quit", &SceneLauncher::Quit)
        .handler("AskQuit", &SceneLauncher::AskQuit)
        .handler("CancelQuit", &SceneLauncher::CancelQuit);
}

void SceneLauncher::Open(std::string sceneName) {
    if (asking()) return;  // the dialog holds the screen until it is answered
    if (!runtime().assets().sceneFile(sceneName)) {
        // A button pointing at a scene that is not there must not end the game.
        Log::error("boot screen: no scene named \"{}\"", sceneName);
        return;
    }
    runtime().loadScene(sceneName);
}

void SceneLauncher::Quit() { runtime().quit(0); }

// With no dialog set there is nothing to answer, so this goes straight to Quit().
void SceneLauncher::AskQuit() {
    if (GameObject* dialog = quitDialog.get())
        dialog->setActive(true);
    else
        Quit();
}

void SceneLauncher::CancelQuit() {
    if (GameObject* dialog = quitDialog.get()) dialog->setActive(false);
}

// Reads the dialog itself instead of a separate flag, so the answer stays right whoever shows or
// hides it.
bool SceneLauncher::asking() const {
    const GameObject* dialog = quitDialog.get();
    return dialog && dialog->activeSelf();
}

void SceneLauncher::update() {
    const InputSystem* input = runtime().system<InputSystem>();
    if (!input || !input->backPressed()) return;
    if (asking())
        CancelQuit();
    else
        AskQuit();
}
