/*
 * Adds the animation components to the registry, each under a string equal to its class name.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Ragdoll.h"
#include "platform/core/ComponentRegistry.h"

void registerAnimTypes(ComponentRegistry& registry) {
    registry.add<Animation>("Animation");
    registry.add<Animator>("Animator");
    registry.add<Ragdoll>("Ragdoll");
}
