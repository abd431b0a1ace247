/*
 * Restores normal time speed on awake and provides a delayed activation routine.
 */
#include "state/_GameManager.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"

void _GameManager::describe(Fields& f) { f("currentGameState", currentGameState); }

void _GameManager::awake() {
    runtime().clock().setTimeScale(1);
    Instance = refTo(this);
}

Routine _GameManager::Timer_To_Activate_Object(float time, Ref<GameObject> go) {
    co_await wait(time);
    // The object may be gone after the wait.
    if (go) go->setActive(true);
}
