/*
 * Binds component types to the names scenes use; a changed string would no longer match scenes
 * that use the old name.
 */
#include "state/StateTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "state/Constant.h"
#include "state/_DataManager.h"
#include "state/_EventManager.h"
#include "state/_GameManager.h"

void registerStateTypes(ComponentRegistry& registry) {
    registry.add<Constant>("Constant");
    registry.add<_DataManager>("_DataManager");
    registry.add<_GameManager>("_GameManager");
    registry.add<_EventManager>("_EventManager");
}
