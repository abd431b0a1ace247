/*
 * Walks the scene's mesh renderers and sets wettable on those whose mesh name is listed, through a
 * changed copy of the material, passing over those without a mesh or already marked.
 */
#include "platform/render/WetSurfaces.h"

#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

int markWettable(Scene& scene, const std::vector<std::string>& meshNames) {
    int marked = 0;
    for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>(true)) {
        if (!r->mesh() || r->material().wettable) continue;
        if (std::find(meshNames.begin(), meshNames.end(), r->mesh()->name()) == meshNames.end()) continue;
        Material m = r->material();
        m.wettable = true;
        r->setMaterial(m);
        ++marked;
    }
    return marked;
}
