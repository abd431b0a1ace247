#include "platform/PlatformTypes.h"

#include "platform/core/ComponentRegistry.h"

void registerPlatformTypes(ComponentRegistry& /*registry*/) {}
