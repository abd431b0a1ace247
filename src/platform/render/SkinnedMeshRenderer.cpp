#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace {

// The first object named `name` below `under` (depth first), or null.
Transform* findBelow(Transform& under, const std::string& name) {
    for (Transform* c : under.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* t = findBelow(*c, name)) return t;
    }
    return nullptr;
}

} // namespace

void SkinnedMeshRenderer::describe(Fields& f) { f("model", model_)("castShadows", castShadows_); }
void SkinnedMeshRenderer::awake() {}
void SkinnedMeshRenderer::onEnable() {}
void SkinnedMeshRenderer::onDisable() {}
void SkinnedMeshRenderer::setMaterial(const Material& material) { material_ = material; }

void SkinnedMeshRenderer::setModel(std::shared_ptr<const SkinnedModel> model) {
    skinned_ = std::move(model);
    bones_.clear();
    bonesMade_ = false;
}

const std::vector<Ref<GameObject>>& SkinnedMeshRenderer::bones() {
    if (bonesMade_ || !skinned_) return bones_;
    bonesMade_ = true;
    const Skeleton& s = skinned_->skeleton;
    bones_.assign(static_cast<std::size_t>(s.size()), {});
    for (int i = 0; i < s.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        Transform* bone = findBelow(transform(), s.names[k]);
        if (!bone) {
            Transform* parent = s.parents[k] >= 0 && bones_[static_cast<std::size_t>(s.parents[k])]
                                    ? &bones_[static_cast<std::size_t>(s.parents[k])]->transform()
                                    : &transform();
            bone = &scene().createObject(s.names[k], parent)->transform();
            bone->setLocalPosition(s.rest[k].position);
            bone->setLocalRotation(s.rest[k].rotation);
            bone->setLocalScale(s.rest[k].scale);
        }
        bones_[k] = refTo(&bone->gameObject());
    }
    return bones_;
}

void SkinnedMeshRenderer::jointMatrices(std::vector<Mat4>& out) {
    out.clear();
    if (!skinned_) return;
    const std::vector<Ref<GameObject>>& b = bones();
    const Mat4 toLocal = transform().worldToLocalMatrix();
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const Mat4 bone = b[i] ? b[i]->transform().localToWorldMatrix() : Mat4(1.0f);
        out.push_back(toLocal * bone * skinned_->skeleton.inverseBind[i]);
    }
}

Bounds SkinnedMeshRenderer::bounds() { return {}; }
