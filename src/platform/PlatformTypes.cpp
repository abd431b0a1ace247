#include "platform/PlatformTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/RenderTypes.h"

void registerPlatformTypes(ComponentRegistry& registry) { registerRenderTypes(registry); }
