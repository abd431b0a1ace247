#include "game/GameTypes.h"

#include "state/StateTypes.h"

void registerGameTypes(ComponentRegistry& registry) { registerStateTypes(registry); }
