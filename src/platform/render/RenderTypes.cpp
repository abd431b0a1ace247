/*
 * Ties the rendering component classes to text names in the registry handed in; each name spells
 * its class exactly, and nothing is registered until registerRenderTypes is called.
 */
#include "platform/render/RenderTypes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

void registerRenderTypes(ComponentRegistry& registry) {
    registry.add<Camera>("Camera");
    registry.add<MeshRenderer>("MeshRenderer");
    registry.add<Light>("Light");
    registry.add<ParticleSystem>("ParticleSystem");
    registry.add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
}
