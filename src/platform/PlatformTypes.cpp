#include "platform/PlatformTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/UiTypes.h"

void registerPlatformTypes(ComponentRegistry& registry) { registerUiTypes(registry); }
