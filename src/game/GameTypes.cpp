/*
 * Registers the game's component types with the platform's registry, through one function per area
 * plus a handful of types added directly. Those are added under strings spelled like their
 * classes, so renaming a class leaves its registered name unchanged until the string is edited
 * too.
 */
#include "game/GameTypes.h"

#include "bike/BikeTypes.h"
#include "economy/EconomyTypes.h"
#include "game/BackToScene.h"
#include "game/KeyButtons.h"
#include "game/PanelOpener.h"
#include "game/SavingNotice.h"
#include "game/SceneLauncher.h"
#include "level/LevelTypes.h"
#include "menus/MenusTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "state/StateTypes.h"
#include "traffic/TrafficTypes.h"

void registerGameTypes(ComponentRegistry& registry) {
    registerStateTypes(registry);
    registry.add<SceneLauncher>("SceneLauncher");
    registry.add<BackToScene>("BackToScene");
    registry.add<SavingNotice>("SavingNotice");
    registry.add<KeyButtons>("KeyButtons");
    registry.add<PanelOpener>("PanelOpener");
    registerMenusTypes(registry);
    registerEconomyTypes(registry);
    registerBikeTypes(registry);
    registerLevelTypes(registry);
    registerTrafficTypes(registry);
}
