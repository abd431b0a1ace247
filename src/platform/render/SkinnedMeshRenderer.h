#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"

#include <memory>
#include <string>
#include <vector>

struct SkinnedModel;
class GameObject;

// Draws a skinned character model ("model": a .glb under the assets) bent by its bones. The bones are
// objects under this renderer's object, one per joint and named after it, arranged as the skeleton's
// hierarchy; they are found by name or made (in the rest pose) the first time anyone asks for them,
// so an Animator, a Ragdoll or a script moves them like any other object and the mesh follows at the
// next draw. Skinning runs on the GPU, at most kMaxJoints joints per model. A model that cannot be
// had (missing, broken, too many joints) logs one line naming the file and draws nothing.
class SkinnedMeshRenderer : public Component {
public:
    static constexpr int kMaxJoints = 64;

    void describe(Fields& f) override;
    void awake() override;
    void onEnable() override;
    void onDisable() override;

    const std::string& modelFile() const { return model_; }
    // Null when the model could not be had. Loaded at awake, or at the first ask when another
    // component's awake asks first.
    const std::shared_ptr<const SkinnedModel>& model() const;
    // Uses a model built elsewhere (tests, tools) in place of the file; the bones are found or made
    // again on the next bones() call.
    void setModel(std::shared_ptr<const SkinnedModel> model);
    const Material& material() const { return material_; }
    void setMaterial(const Material& material);
    bool castShadows() const { return castShadows_; }

    // The bone objects in the skeleton's joint order (empty without a model); made on first call.
    const std::vector<Ref<GameObject>>& bones();
    // Skinning matrices, one per joint: from the mesh's bind space to this renderer's object space in
    // the bones' current pose.
    void jointMatrices(std::vector<Mat4>& out);

    // Seen by at least one camera in the last frame that was drawn (also computed headless).
    bool isVisible() const { return visible_; }
    // The posed mesh's box in world space (from the bones, padded).
    Bounds bounds();

private:
    friend class RenderSystem;

    // Loads `model_` once; a line naming the object and file when it cannot.
    void loadModel() const;
    void useModel(std::shared_ptr<const SkinnedModel> model) const;

    std::string model_;
    // Filled on first use, which may come through a const accessor.
    mutable std::shared_ptr<const SkinnedModel> skinned_;
    mutable bool loadTried_ = false;
    mutable Material material_;
    bool materialGiven_ = false;  // the scene's "material" wins over the model's
    bool castShadows_ = true;
    bool visible_ = false;
    std::vector<Ref<GameObject>> bones_;
    bool bonesMade_ = false;
    int slot_ = -1;  // kept by the render system
};
