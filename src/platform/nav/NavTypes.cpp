#include "platform/nav/NavTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/nav/NavMeshSurface.h"

void registerNavTypes(ComponentRegistry& registry) { registry.add<NavMeshSurface>("NavMeshSurface"); }
