#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animation.h"
#include "platform/core/ComponentRegistry.h"

void registerAnimTypes(ComponentRegistry& registry) { registry.add<Animation>("Animation"); }
