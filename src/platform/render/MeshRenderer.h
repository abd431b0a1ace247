#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <optional>
#include <string>

// Draws a mesh (a built-in primitive, a mesh of a glTF model file or one built at run time) with a
// material at its object's pose. A model's mesh ("model": a .glb under the assets, "modelMesh": the
// mesh's name, empty for the first) brings the model's material unless the scene gives "material".
// A static renderer (scene field "static") promises that its object stays put and its mesh keeps its
// shape: it is culled through a tree of static bounds instead of being tested every frame. Moving it
// anyway stays correct, at the cost of rebuilding that tree.
class MeshRenderer : public Component {
public:
    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    const Material& material() const { return material_; }
    void setMaterial(const Material& material);
    bool isStatic() const { return static_; }
    // Whether it darkens what lies behind it from the sun (opaque ones only). Flat ground that can
    // shade nothing but itself is cheaper left out.
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool value) { castShadows_ = value; }
    void setStatic(bool value);

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    // A mesh this renderer may change (null when it draws a shared primitive or nothing).
    Mesh* editableMesh() const { return editable_.get(); }
    void setMesh(std::shared_ptr<Mesh> mesh);
    void setPrimitive(Mesh::Primitive kind);
    // The model file (relative to the assets) and mesh drawn; empty when the mesh comes from elsewhere.
    const std::string& model() const { return model_; }
    const std::string& modelMesh() const { return modelMesh_; }

    // Seen by at least one camera in the last frame that was drawn (also computed headless).
    bool isVisible() const { return visible_; }
    // The mesh's box in world space.
    Bounds bounds() const;

private:
    friend class RenderSystem;
    // Tells the render system that what it keeps about this renderer (mesh, static bounds) is stale.
    void changedWhileDrawn();
    // Loads `model_`'s mesh; a line naming the field and file when it cannot, and nothing is drawn.
    void useModel(FieldContext& context, bool keepMaterial);

    Material material_;
    std::optional<Mesh::Primitive> primitive_;
    std::string model_;
    std::string modelMesh_;
    std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<Mesh> editable_;
    bool static_ = false;
    bool castShadows_ = true;
    bool visible_ = false;
    // Kept by the render system: the material's batching key (0: not keyed since it changed) and the
    // key table it came from, and where this renderer sits in its lists (-1: not registered).
    std::uint32_t materialKey_ = 0;
    std::uint32_t materialKeyTable_ = 0;
    int slot_ = -1;
    bool registeredStatic_ = false;
};
