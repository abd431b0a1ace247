#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/core/Transform.h"
#include "platform/render/BoundsTree.h"
#include "platform/render/Material.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SeenMarks.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderBackend;
class RenderOverlay;
class Runtime;
class SkinnedMeshRenderer;
class UiDrawSource;

// Culls and draws the scene each frame: the sky, the meshes (batched by mesh and material), the
// skinned meshes (one draw each, their joints posed once a frame for every view and the shadows),
// the particles, the UI's draw list and the overlay. Culling runs in every mode, so each renderer's
// visible flag is right headless too; batching and drawing need a backend. Static renderers are
// culled through a tree of their bounds, the others one by one.
class RenderSystem : public RuntimeSystem {
public:
    struct Stats {
        int renderers = 0;         // enabled mesh renderers
        int staticRenderers = 0;   // of those, the static ones
        int visibleRenderers = 0;  // seen by some camera
        int batches = 0;           // 0 when the frame was culled only
        int drawCalls = 0;         // counted by the backend; 0 headless
        int skinnedRenderers = 0;  // enabled skinned renderers (not counted above)
        int visibleSkinned = 0;    // of those, seen by some camera
    };

    // `backend` null: headless (cull only).
    RenderSystem(Runtime& runtime, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;

    // The scene's look; reset to the defaults when a scene unloads, then set by its "render" section.
    RenderSettings& settings() { return settings_; }
    void setUiSource(UiDrawSource* source) { ui_ = source; }
    void setOverlay(RenderOverlay* overlay) { overlay_ = overlay; }
    // Shows the drawn frame (the window's buffer swap).
    void setPresent(std::function<void()> present) { present_ = std::move(present); }
    bool hasBackend() const { return backend_ != nullptr; }
    // Swaps the backend (null: headless from now on).
    void setBackend(std::unique_ptr<RenderBackend> backend);

    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(SkinnedMeshRenderer* r);
    void remove(SkinnedMeshRenderer* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);

    void render(float interpolation) override;
    void sceneUnloading() override { settings_ = {}; }

    // Sets every renderer's visible flag from the enabled cameras and builds the frame for `screen`
    // (drawable pixels); without `batch` the views keep their cameras but no batches (what headless
    // frames need). Part of render(); public for benchmarks.
    const RenderFrame& prepare(int width, int height, bool batch = true);
    // Draws the current state again and writes it as a PNG; false (with an error line) when it cannot.
    bool saveScreenshot(const std::string& path);
    // The graphics context was lost: every GPU object is made again on the next frame.
    void contextLost();

    const Stats& stats() const { return stats_; }

private:
    struct MaterialHash {
        std::size_t operator()(const Material& m) const;
    };
    void cullAndBatch(Camera& camera, CameraView& view, const Vec2& screen, bool batch);
    void addItem(MeshRenderer& r, const Mat4& model, const Vec3& eye);
    // The skinned renderers' posed boxes for the frame.
    void poseSkinned();
    void cullSkinned(CameraView& view, const Frustum& frustum, bool batch);
    void addSkinnedDraw(std::vector<SkinnedDraw>& list, std::size_t slot);
    void forgetSeen();
    void finishSeen();
    void refreshStaticTree();
    // The lights that may reach what the cameras see, and which of them each batch takes.
    void gatherLights();
    void assignBatchLights();
    // The sun's shadow map around the biggest view, with the opaque renderers inside its box.
    void addShadowPass();
    std::uint32_t materialKey(MeshRenderer& r);

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    RenderSettings settings_;
    UiDrawSource* ui_ = nullptr;
    RenderOverlay* overlay_ = nullptr;
    std::function<void()> present_;
    // Marks a moving renderer's box stale when its pose changes. Kept side by side in a pool rather
    // than one allocation each, since every moved renderer's watch is called.
    struct MoveWatch final : TransformListener {
        MoveWatch(RenderSystem& system, int slot) : system(system), slot(slot) {}
        void worldChanged() override { system.dynamicBoxes_[static_cast<std::size_t>(slot)].stale = true; }
        RenderSystem& system;
        int slot;
    };
    struct Entry {
        MeshRenderer* renderer;
        const Transform* transform;
        const Mesh* mesh;               // null or without triangles: nothing to draw
        MoveWatch* watch;               // moving ones: marks the box stale when the pose changes
        std::uint64_t meshVersion = 0;  // of the mesh the box was made from
    };
    // A moving renderer's world box, packed with the others, so that culling thousands of them reads
    // this array alone and goes to a transform only when it moved (however deep it hangs).
    struct CullBox {
        Bounds world;
        bool stale = true;  // moved (or new) since the box was made
        bool drawable = false;
        bool editable = false;  // its mesh may change shape: compared by version every frame
    };
    void refreshBox(std::size_t slot);
    std::vector<Entry> dynamic_;         // tested one by one
    std::vector<CullBox> dynamicBoxes_;  // one per entry of dynamic_
    std::deque<MoveWatch> watches_;      // stable places; freed ones are reused
    std::vector<MoveWatch*> freeWatches_;
    std::vector<Entry> static_;           // culled through staticTree_
    SeenMarks dynamicSeen_, staticSeen_;  // by slot of dynamic_ and static_
    BoundsTree staticTree_;
    std::vector<std::uint32_t> treeSlots_;  // the slot in static_ of each item of staticTree_
    std::vector<std::uint32_t> treeHits_;
    bool staticTreeStale_ = true;
    std::uint64_t staticMovesSeen_ = 0;
    // Distinct materials to small keys, so that batching compares integers. Cleared when it grows
    // past a bound (materials animated by code); renderers notice by the table number.
    std::unordered_map<Material, std::uint32_t, MaterialHash> materialKeys_;
    std::uint32_t materialTable_ = 1;
    // Skinned renderers are few and all move: each is posed and tested every frame.
    struct SkinnedEntry {
        SkinnedMeshRenderer* renderer;
        Bounds world;
        bool drawable = false;
        bool seen = false;
        bool posed = false;  // its joint block is in this frame
        std::uint32_t firstJoint = 0;
    };
    std::vector<SkinnedEntry> skinned_;
    std::vector<Mat4> jointScratch_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    RenderFrame frame_;
    Stats stats_;
    bool warnedEmpty_ = false;
    struct Item {
        const Mesh* mesh;
        std::uint32_t materialKey;
        bool transparent;
        float distance;  // transparent ones: squared metres from the camera
        MeshRenderer* renderer;
        const Mat4* model;  // the transform's cached matrix; nothing writes transforms while culling
    };
    std::vector<Item> items_;  // kept to spare allocations
    std::vector<std::uint32_t> shadowHits_;
    std::vector<std::pair<const Mesh*, MeshRenderer*>> casters_;
    std::vector<std::pair<float, std::uint32_t>> lightOrder_;
    std::vector<Frustum> lightFrusta_;  // kept to spare allocations every frame
    std::vector<LightData> foundLights_;
};
