/*
 * Passes one registry through the registration function of each platform area; a new component
 * type goes into its area's function, and only a new area needs a line here.
 */
#include "platform/PlatformTypes.h"

#include "platform/anim/AnimTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"

void registerPlatformTypes(ComponentRegistry& registry) {
    registerAnimTypes(registry);
    registerAudioTypes(registry);
    registerNavTypes(registry);
    registerPhysicsTypes(registry);
    registerRenderTypes(registry);
    registerUiTypes(registry);
}
