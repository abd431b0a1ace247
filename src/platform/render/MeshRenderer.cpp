/*
 * Chooses the mesh a renderer draws and keeps its registration in step with that choice. The mesh
 * comes from a primitive, a model file or the caller, and choosing one clears the traces of the
 * others. A change of mesh or of the static flag goes through changedWhileDrawn(), which registers
 * the renderer anew if it is registered.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/render/GivenMaterial.h"
#include "platform/render/ModelMesh.h"
#include "platform/render/RenderSystem.h"

namespace {

// Refers to the renderer's own optional, so reading the field changes it directly. An empty
// optional is written as null and null read back as empty.
struct PrimitiveField {
    std::optional<Mesh::Primitive>& value;
};

}  // namespace

template <>
struct FieldCodec<PrimitiveField> {
    static void read(const Json& j, PrimitiveField& v, FieldContext& c) {
        if (j.is_null()) {
            v.value.reset();
            return;
        }
        Mesh::Primitive p{};
        FieldCodec<Mesh::Primitive>::read(j, p, c);
        v.value = p;
    }
    static Json write(const PrimitiveField& v, FieldContext& c) {
        return v.value ? FieldCodec<Mesh::Primitive>::write(*v.value, c) : Json();
    }
};

void MeshRenderer::describe(Fields& f) {
    PrimitiveField primitive{primitive_};
    bool materialGiven = false;
    GivenMaterial material{material_, materialGiven};
    const bool wasStatic = static_;
    // Copies from before the read, to tell afterwards what the scene changed.
    const std::string oldModel = model_, oldModelMesh = modelMesh_;
    f("mesh", primitive)("model", model_)("modelMesh", modelMesh_)("material", material)("static", static_)(
        "castShadows", castShadows_);
    if (f.mode() != Fields::Mode::Read) return;
    materialKey_ = 0;
    if (!model_.empty()) {
        // An unchanged model is loaded again only if it has no mesh, as after a failed load. A
        // model wins over a primitive when both are given.
        if (model_ != oldModel || modelMesh_ != oldModelMesh || !mesh_) useModel(f.context(), materialGiven);
    } else if (primitive_) {
        setPrimitive(*primitive_);
    }
    if (static_ != wasStatic) changedWhileDrawn();
}

// The old mesh goes first, so a failed load leaves nothing to draw. The model's material is
// assigned without resetting `materialKey_`, because describe() has just done so.
void MeshRenderer::useModel(FieldContext& context, bool keepMaterial) {
    primitive_.reset();
    editable_.reset();
    mesh_.reset();
    const ModelMesh::Loaded made = ModelMesh::load(context.runtime().assets().root() / model_, modelMesh_);
    if (made.mesh) {
        mesh_ = made.mesh->mesh;
        if (!keepMaterial) material_ = made.mesh->material;
    } else {
        Log::error("{}: field '{}': cannot draw \"{}\": {}", context.location(),
                   made.fileRead ? "modelMesh" : "model", model_, made.error);
    }
    changedWhileDrawn();
}

void MeshRenderer::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void MeshRenderer::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
    // Otherwise isVisible() would go on giving the answer of the last drawn frame.
    visible_ = false;
}

void MeshRenderer::setMaterial(const Material& material) {
    material_ = material;
    materialKey_ = 0;
}

void MeshRenderer::setStatic(bool value) {
    if (static_ == value) return;
    static_ = value;
    changedWhileDrawn();
}

// Removing and adding again files the renderer under its present mesh and static flag. A negative
// slot means it isn't registered, and onEnable() will add it with the current values.
void MeshRenderer::changedWhileDrawn() {
    if (slot_ < 0) return;
    if (auto* r = runtime().system<RenderSystem>()) {
        r->remove(this);
        r->add(this);
    }
}

void MeshRenderer::setMesh(std::shared_ptr<Mesh> mesh) {
    primitive_.reset();
    model_.clear();
    modelMesh_.clear();
    editable_ = std::move(mesh);
    // Both pointers share one mesh, so changes made through editableMesh() are what is drawn.
    mesh_ = editable_;
    changedWhileDrawn();
}

void MeshRenderer::setPrimitive(Mesh::Primitive kind) {
    primitive_ = kind;
    model_.clear();
    modelMesh_.clear();
    editable_.reset();
    mesh_ = Mesh::primitive(kind);
    changedWhileDrawn();
}

Bounds MeshRenderer::bounds() const {
    // Without a mesh the box is a point at the object's position.
    if (!mesh_) return {transform().position(), Vec3(0, 0, 0)};
    return mesh_->bounds().transformed(transform().localToWorldMatrix());
}
