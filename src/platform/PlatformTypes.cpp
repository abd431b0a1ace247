#include "platform/PlatformTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/physics/PhysicsSystem.h"

void registerPlatformTypes(ComponentRegistry& registry) { registerPhysicsTypes(registry); }
