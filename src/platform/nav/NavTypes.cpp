/*
 * Enters three navigation component types into the registry, each under its own class name.
 */
#include "platform/nav/NavTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavMeshView.h"

void registerNavTypes(ComponentRegistry& registry) {
    registry.add<NavMeshSurface>("NavMeshSurface");
    registry.add<NavMeshView>("NavMeshView");
    registry.add<NavMeshAgent>("NavMeshAgent");
}
