#include "platform/PlatformTypes.h"

#include "platform/audio/AudioTypes.h"
#include "platform/core/ComponentRegistry.h"

void registerPlatformTypes(ComponentRegistry& registry) { registerAudioTypes(registry); }
