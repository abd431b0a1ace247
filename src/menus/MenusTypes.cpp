/*
 * Pairs the menu classes with the strings under which a ComponentRegistry knows them, one call
 * covering helpers, splash and consent screens, and menu pages.
 */
#include "menus/MenusTypes.h"

#include "menus/AnimationController.h"
#include "menus/AudioManager.h"
#include "menus/BikeSelectionUI.h"
#include "menus/Consent.h"
#include "menus/ConsentScript.h"
#include "menus/FirstRunControlMode.h"
#include "menus/GDPR_InitializeOnGameStart.h"
#include "menus/GDRPPopupCallbacks.h"
#include "menus/LevelSelectionUIController.h"
#include "menus/LevelsController.h"
#include "menus/MainMenuUIController.h"
#include "menus/levelstarts.h"
#include "menus/splashs.h"
#include "menus/upperbar.h"
#include "platform/core/ComponentRegistry.h"

// The strings belong to the scene data, not to the code. When a class is renamed its string must
// stay as it is, odd spelling included ("GDRPPopupCallbacks" beside "GDPR_InitializeOnGameStart"),
// or scenes that use the name no longer match a type.
void registerMenusTypes(ComponentRegistry& registry) {
    registry.add<AudioManager>("AudioManager");
    registry.add<AnimationController>("AnimationController");

    // splash and consent
    registry.add<splashs>("splashs");
    registry.add<GDRPPopupCallbacks>("GDRPPopupCallbacks");
    registry.add<GDPR_InitializeOnGameStart>("GDPR_InitializeOnGameStart");
    registry.add<Consent>("Consent");
    registry.add<ConsentScript>("ConsentScript");

    // menu pages
    registry.add<MainMenuUIController>("MainMenuUIController");
    registry.add<BikeSelectionUI>("BikeSelectionUI");
    registry.add<upperbar>("upperbar");
    registry.add<LevelsController>("LevelsController");
    registry.add<levelstarts>("levelstarts");
    registry.add<LevelSelectionUIController>("LevelSelectionUIController");
    registry.add<FirstRunControlMode>("FirstRunControlMode");
}
