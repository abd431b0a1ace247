#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <optional>

// Draws a mesh (a built-in primitive or one built at run time) with a material at its object's pose.
class MeshRenderer : public Component {
public:
    Material material;

    void describe(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
    // A mesh this renderer may change (null when it draws a shared primitive or nothing).
    Mesh* editableMesh() const { return editable_.get(); }
    void setMesh(std::shared_ptr<Mesh> mesh);
    void setPrimitive(Mesh::Primitive kind);

    // Seen by at least one camera in the last frame that was drawn (also computed headless).
    bool isVisible() const { return visible_; }
    // The mesh's box in world space.
    Bounds bounds() const;

private:
    friend class RenderSystem;
    std::optional<Mesh::Primitive> primitive_;
    std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<Mesh> editable_;
    bool visible_ = false;
};
