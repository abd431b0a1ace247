#include "menus/MenusTypes.h"

#include "menus/AnimationController.h"
#include "menus/AudioManager.h"
#include "platform/core/ComponentRegistry.h"

void registerMenusTypes(ComponentRegistry& registry) {
    registry.add<AudioManager>("AudioManager");
    registry.add<AnimationController>("AnimationController");

    // splash and consent

    // menu pages
}
