#include "game/GameTypes.h"

#include "menus/MenusTypes.h"
#include "state/StateTypes.h"

void registerGameTypes(ComponentRegistry& registry) {
    registerStateTypes(registry);
    registerMenusTypes(registry);
}
