#pragma once

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SkinnedModel;
struct UiDrawList;

// Joint matrices per skinned draw: each skinned renderer of the frame owns a block of this many in
// RenderFrame::joints (the unused tail of a block is left as it is).
inline constexpr int kJointsPerSkin = 64;

// Renderers that share a mesh and a material, drawn with one instanced call.
struct DrawBatch {
    std::shared_ptr<const Mesh> mesh;
    const Material* material = nullptr;
    std::uint32_t firstInstance = 0;  // into RenderFrame::instances
    std::uint32_t instanceCount = 0;
    bool transparent = false;
    // The lights that reach this batch: RenderFrame::batchLights[firstLight, firstLight + lightCount).
    std::uint32_t firstLight = 0;
    std::uint32_t lightCount = 0;
};

// A skinned renderer's draw: one instance (its object's matrix) of its model's mesh bent by the
// joint matrices of its block, which every view and the shadow pass share.
struct SkinnedDraw {
    DrawBatch batch;                      // one instance; the lights as for any batch
    const SkinnedModel* model = nullptr;  // its vertices' joints and weights
    std::uint32_t firstJoint = 0;         // into RenderFrame::joints
    Bounds world;                         // the posed mesh's box
};

struct LightData {
    Vec3 position;
    Vec3 direction;  // spots: where the cone points
    Color color;
    float intensity = 1;
    float range = 10;         // metres
    float cosHalfAngle = -1;  // spots; -1 lights every direction
};

struct ParticleSprite {
    Vec3 position;   // world metres
    float size = 0;  // across
    Color color;
    Vec3 streak{0, 0, 0};  // a streak's extent from tail to head, world metres; zero: a round puff
};

// One camera's part of the frame.
struct CameraView {
    Mat4 view{1};
    Mat4 projection{1};
    Vec3 position{0, 0, 0};
    int viewport[4] = {0, 0, 0, 0};  // x, y, width, height in drawable pixels from the bottom left
    bool clearToSky = true;
    Color background;
    std::vector<DrawBatch> batches;    // opaque first, then transparent back to front
    std::vector<SkinnedDraw> skinned;  // drawn after the opaque batches
};

// The sun's shadow map of the frame: drawn from `viewProjection` with the opaque casters inside it.
struct ShadowPass {
    bool enabled = false;
    Mat4 viewProjection{1};
    int resolution = 0;   // texels along each side
    float texelSize = 0;  // metres a texel spans
    Vec3 eye{0, 0, 0};    // the camera the map is fitted to
    float distance = 0;   // metres from `eye`; shadows fade out towards it
    float strength = 1;
    std::vector<DrawBatch> casters;  // batched by mesh; the material does not matter
    std::vector<SkinnedDraw> skinnedCasters;
};

// Everything a backend needs to draw a frame; built by the render system, independent of GL.
struct RenderFrame {
    int width = 0;
    int height = 0;
    const RenderSettings* settings = nullptr;
    std::vector<CameraView> views;           // in drawing order
    std::vector<Mat4> instances;             // model matrices of every batch
    std::vector<Mat4> joints;                // kJointsPerSkin per skinned renderer drawn
    std::vector<LightData> lights;           // that may reach what the cameras see, nearest first
    std::vector<std::uint16_t> batchLights;  // indices into `lights`, listed per batch
    ShadowPass shadow;
    std::vector<ParticleSprite> particles;
    const UiDrawList* ui = nullptr;
};
