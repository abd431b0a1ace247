/*
 * Keeps a skinned model, the objects that act as its bones and the matrices that bend the mesh to
 * them. The model arrives through loadModel, at most one try per file name, or through setModel,
 * and both pass it to useModel, which may also take the material from it. bones() then matches
 * joints to objects below this one, and jointMatrices() and bounds() read those objects' current
 * transforms. Everything indexed by joint shares the skeleton's order. Being enabled or disabled
 * adds the renderer to the RenderSystem or removes it.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/anim/Skeleton.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/GivenMaterial.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"

#include <limits>

static_assert(SkinnedMeshRenderer::kMaxJoints == kJointsPerSkin, "one joint block per skinned draw");

namespace {

// The first object named `name` below `under` (depth first), or null.
Transform* findBelow(Transform& under, const std::string& name) {
    // A child's whole subtree is searched before its next sibling, so a deep match under the first
    // child beats a direct second child.
    for (Transform* c : under.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* t = findBelow(*c, name)) return t;
    }
    return nullptr;
}

}  // namespace

void SkinnedMeshRenderer::describe(Fields& f) {
    GivenMaterial material{material_, materialGiven_};
    const std::string oldModel = model_;
    f("model", model_)("material", material)("castShadows", castShadows_);
    // An unchanged name keeps the loaded model and its bones. Before the first try there is
    // nothing to drop, since loadModel will read the new name anyway.
    if (f.mode() == Fields::Mode::Read && model_ != oldModel && loadTried_) {
        // Another file from now on: read at the next use.
        loadTried_ = false;
        skinned_.reset();
        bones_.clear();
        bonesMade_ = false;
    }
}

void SkinnedMeshRenderer::awake() { loadModel(); }

const std::shared_ptr<const SkinnedModel>& SkinnedMeshRenderer::model() const {
    loadModel();
    return skinned_;
}

void SkinnedMeshRenderer::loadModel() const {
    if (loadTried_) return;
    // Set before the attempt, so a failed load or an empty name is not tried again at each call
    // and the error is logged once.
    loadTried_ = true;
    if (model_.empty()) return;
    std::string error;
    auto model = SkinnedModel::load(runtime().assets().findFile(model_), error);
    if (!model) {
        Log::error("{}: SkinnedMeshRenderer cannot draw \"{}\": {}", gameObject().name(), model_, error);
        return;
    }
    useModel(std::move(model));
}

void SkinnedMeshRenderer::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void SkinnedMeshRenderer::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
    visible_ = false;
}

void SkinnedMeshRenderer::setMaterial(const Material& material) {
    material_ = material;
    materialGiven_ = true;
}

void SkinnedMeshRenderer::setModel(std::shared_ptr<const SkinnedModel> model) {
    // Counts as the load, so a later loadModel() does not replace this model with the file.
    loadTried_ = true;
    useModel(std::move(model));
    bones_.clear();
    bonesMade_ = false;
}

void SkinnedMeshRenderer::useModel(std::shared_ptr<const SkinnedModel> model) const {
    skinned_ = std::move(model);
    // A given material is left alone. Otherwise it restarts from the defaults, so nothing of an
    // earlier model's look remains.
    if (skinned_ && !materialGiven_) {
        material_ = Material{};
        material_.color = skinned_->baseColor;
        material_.vertexColor = skinned_->vertexColor;
    }
}

const std::vector<Ref<GameObject>>& SkinnedMeshRenderer::bones() {
    loadModel();
    if (bonesMade_ || !skinned_) return bones_;
    // Matching happens once per model; an object lost later is not made again, which is why the
    // users of bones_ test each reference.
    bonesMade_ = true;
    const Skeleton& s = skinned_->skeleton;
    bones_.assign(static_cast<std::size_t>(s.size()), {});
    for (int i = 0; i < s.size(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        Transform* bone = findBelow(transform(), s.names[k]);
        if (!bone) {
            // Joints are handled in index order, so a parent's entry is filled only if its index
            // is lower. With parents -1, 0, 1 the made objects form a chain below this one; a
            // joint whose parent has no entry yet goes directly under this object.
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
    // The model is not loaded here: until something else has loaded it, the result is empty.
    if (!skinned_) return;
    const std::vector<Ref<GameObject>>& b = bones();
    const Mat4 toLocal = transform().worldToLocalMatrix();
    out.reserve(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A lost bone still yields a matrix, so later joints keep their places in the output.
        const Mat4 bone = b[i] ? b[i]->transform().localToWorldMatrix() : Mat4(1.0f);
        // Read from the right: bind space to the joint's space, then to the world by the bone's
        // pose, then into this renderer's space.
        out.push_back(toLocal * bone * skinned_->skeleton.inverseBind[i]);
    }
}

Bounds SkinnedMeshRenderer::bounds() {
    if (!skinned_) return {transform().position(), Vec3(0, 0, 0)};
    const std::vector<Ref<GameObject>>& b = bones();
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float radius = skinned_->jointRadius.size() > i ? skinned_->jointRadius[i] : 0.0f;
        if (radius <= 0 || !b[i]) continue;  // moves no vertex
        const Mat4& m = b[i]->transform().localToWorldMatrix();
        // The longest axis column is the largest scale, so the joint's sphere still covers its
        // vertices under uneven scaling: radius 0.3 at scale (1, 2, 1) reaches 0.6 each way.
        const float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        const Vec3 at(m[3]);
        lo = glm::min(lo, at - Vec3(radius * scale));
        hi = glm::max(hi, at + Vec3(radius * scale));
    }
    // No joint contributed, so lo and hi still hold their inverted start values; a box of no size
    // at the object's position stands in.
    if (lo.x > hi.x) return {transform().position(), Vec3(0, 0, 0)};
    return Bounds::fromMinMax(lo, hi);
}
