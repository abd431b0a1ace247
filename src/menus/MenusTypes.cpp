#include "menus/MenusTypes.h"

#include "menus/AnimationController.h"
#include "menus/AudioManager.h"
#include "menus/BikeSelectionUI.h"
#include "menus/FirstRunControlMode.h"
#include "menus/LevelSelectionUIController.h"
#include "menus/LevelsController.h"
#include "menus/MainMenuUIController.h"
#include "menus/levelstarts.h"
#include "menus/upperbar.h"
#include "platform/core/ComponentRegistry.h"

void registerMenusTypes(ComponentRegistry& registry) {
    registry.add<AudioManager>("AudioManager");
    registry.add<AnimationController>("AnimationController");

    // splash and consent

    // menu pages
    registry.add<MainMenuUIController>("MainMenuUIController");
    registry.add<BikeSelectionUI>("BikeSelectionUI");
    registry.add<upperbar>("upperbar");
    registry.add<LevelsController>("LevelsController");
    registry.add<levelstarts>("levelstarts");
    registry.add<LevelSelectionUIController>("LevelSelectionUIController");
    registry.add<FirstRunControlMode>("FirstRunControlMode");
}
