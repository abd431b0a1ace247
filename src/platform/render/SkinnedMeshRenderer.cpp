#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

void SkinnedMeshRenderer::describe(Fields& f) { f("model", model_)("castShadows", castShadows_); }
void SkinnedMeshRenderer::awake() {}
void SkinnedMeshRenderer::onEnable() {}
void SkinnedMeshRenderer::onDisable() {}
void SkinnedMeshRenderer::setMaterial(const Material& material) { material_ = material; }
const std::vector<Ref<GameObject>>& SkinnedMeshRenderer::bones() { return bones_; }
void SkinnedMeshRenderer::jointMatrices(std::vector<Mat4>& out) { out.clear(); }
Bounds SkinnedMeshRenderer::bounds() { return {}; }
