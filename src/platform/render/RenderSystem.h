#pragma once

#include "platform/core/RuntimeSystem.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSettings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class RenderBackend;
class RenderOverlay;
class Runtime;
class UiDrawSource;

// Culls and draws the scene each frame: the sky, the meshes (batched by mesh and material), the
// particles, the UI's draw list and the overlay. Culling runs in every mode, so each renderer's
// visible flag is right headless too; drawing needs a backend.
class RenderSystem : public RuntimeSystem {
public:
    struct Stats {
        int renderers = 0;         // enabled mesh renderers
        int visibleRenderers = 0;  // seen by some camera
        int batches = 0;
        int drawCalls = 0;  // counted by the backend; 0 headless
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
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);

    void render(float interpolation) override;
    void sceneUnloading() override { settings_ = {}; }

    // Sets every renderer's visible flag from the enabled cameras and builds the frame for `screen`
    // (drawable pixels). Part of render(); public for benchmarks.
    const RenderFrame& prepare(int width, int height);
    // Draws the current state again and writes it as a PNG; false (with an error line) when it cannot.
    bool saveScreenshot(const std::string& path);
    // The graphics context was lost: every GPU object is made again on the next frame.
    void contextLost();

    const Stats& stats() const { return stats_; }

private:
    void cullAndBatch(Camera& camera, CameraView& view, const Vec2& screen);

    Runtime& runtime_;
    std::unique_ptr<RenderBackend> backend_;
    RenderSettings settings_;
    UiDrawSource* ui_ = nullptr;
    RenderOverlay* overlay_ = nullptr;
    std::function<void()> present_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    RenderFrame frame_;
    Stats stats_;
    bool warnedEmpty_ = false;
    struct Item {
        const Mesh* mesh;
        std::size_t materialHash;
        float distance;  // transparent ones: squared metres from the camera
        MeshRenderer* renderer;
        Mat4 model;
    };
    std::vector<Item> items_;  // kept to spare allocations
};
