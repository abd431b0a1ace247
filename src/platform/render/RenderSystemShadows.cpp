// The sun's shadow casters: every opaque renderer inside the light's box around the biggest view.
// Transparent surfaces and particles cast none.
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

void RenderSystem::addShadowPass() {
    const RenderSettings::Shadows& s = settings_.shadows;
    ShadowPass& pass = frame_.shadow;
    // Returning here leaves the pass as it was, without setting enabled.
    if (!s.enabled || s.strength <= 0 || settings_.sun.intensity <= 0 || frame_.views.empty()) return;
    // Fitted to the biggest view (the main camera, not a mirror or a map in a corner).
    const CameraView* biggest = &frame_.views.front();
    // Elements 2 and 3 multiply to the viewport's area. The strict comparison lets the earlier
    // view win a tie.
    for (const CameraView& v : frame_.views)
        if (v.viewport[2] * v.viewport[3] > biggest->viewport[2] * biggest->viewport[3]) biggest = &v;
    const CameraView& view = *biggest;
    // The shadow distance is passed twice: it cuts off the view volume, and it is also how far
    // towards the sun casters outside that volume are still taken in.
    const ShadowFit fit = ShadowFit::around(view.view, view.projection, settings_.sun.direction(), s.distance,
                                            s.resolution, s.distance);
    pass.enabled = true;
    pass.viewProjection = fit.viewProjection();
    pass.resolution = s.resolution;
    pass.texelSize = fit.texelSize;
    pass.eye = view.position;
    pass.distance = s.distance;
    pass.strength = s.strength;

    const Frustum box = Frustum::fromMatrix(pass.viewProjection);
    casters_.clear();
    shadowHits_.clear();
    staticTree_.query(box, shadowHits_);
    for (std::uint32_t id : shadowHits_) {
        // The tree answers with its own ids, which treeSlots_ turns into places in static_.
        MeshRenderer* r = static_[treeSlots_[id]].renderer;
        if (r->castShadows_ && !r->material_.transparent()) casters_.emplace_back(r->mesh_.get(), r);
    }
    // The cull of this frame has refreshed the moving renderers' boxes.
    for (std::size_t i = 0; i < dynamicBoxes_.size(); ++i) {
        // dynamicBoxes_ and dynamic_ run in step, so one index serves both.
        const CullBox& b = dynamicBoxes_[i];
        MeshRenderer* r = dynamic_[i].renderer;
        if (b.stale || !b.drawable || !r->castShadows_ || r->material_.transparent()) continue;
        if (box.intersects(b.world)) casters_.emplace_back(dynamic_[i].mesh, r);
    }
    // Sorting by mesh address brings equal meshes together, which the loop below needs to form one
    // batch per mesh.
    std::sort(casters_.begin(), casters_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [mesh, r] : casters_) {
        // A new mesh opens a batch at the current end of frame_.instances, and each caster then
        // adds one matrix. With 100 instances already there and casters of meshes A, A, B, A gets
        // first 100 and count 2, B first 102 and count 1. Nothing else may append to the instances
        // during this loop. The batch points at its first renderer's material rather than copying
        // it, so that renderer must outlive the frame's use of it.
        if (pass.casters.empty() || pass.casters.back().mesh.get() != mesh)
            pass.casters.push_back(
                {r->mesh_, &r->material_, static_cast<std::uint32_t>(frame_.instances.size()), 0, false});
        frame_.instances.push_back(r->transform().localToWorldMatrix());
        ++pass.casters.back().instanceCount;
    }
    // Skinned casters are tested one by one and added by index, without being merged by mesh.
    for (std::size_t i = 0; i < skinned_.size(); ++i) {
        const SkinnedEntry& e = skinned_[i];
        const SkinnedMeshRenderer& r = *e.renderer;
        if (e.drawable && r.castShadows_ && !r.material_.transparent() && r.isActiveAndEnabled() &&
            box.intersects(e.world))
            addSkinnedDraw(pass.skinnedCasters, i);
    }
}
