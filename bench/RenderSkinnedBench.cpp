// Skinned characters in view: the CPU cost of a frame with 9 of them (21 joints, ~3,000 vertices
// each) posed every frame, beside the same meshes drawn rigidly, headless and through the GL backend.
#include "BenchRuntime.h"
#include "platform/anim/Skeleton.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// An odd count lets the row centre on x = 0: the positions run from (0 - 4) * 0.8 = -3.2 to (8 -
// 4) * 0.8 = 3.2.
constexpr int kCharacters = 9;
constexpr int kJoints = 21;
constexpr int kRings = 6, kSides = 24;  // per joint: 144 vertices, 3,024 in all

// A chain of joints 0.1 m apart, each wrapped in a tube of rings bound to it and its parent.
std::shared_ptr<const SkinnedModel> character() {
    GltfModel m;
    GltfMesh mesh;
    mesh.name = "Body";
    GltfPrimitive p;
    for (int j = 0; j < kJoints; ++j)
        for (int r = 0; r < kRings; ++r) {
            // Rings are spaced evenly across joint borders: joint 2, ring 3 lies at 0.1 * (2 +
            // 0.5) = 0.25, and ring 0 of joint 3 at 0.3.
            const float y = 0.1f * (static_cast<float>(j) + static_cast<float>(r) / kRings);
            for (int s = 0; s < kSides; ++s) {
                const float a = 2 * math::kPi * static_cast<float>(s) / kSides;
                p.positions.push_back({0.15f * std::cos(a), y, 0.15f * std::sin(a)});
                p.normals.push_back({std::cos(a), 0, std::sin(a)});
                // The parent's share falls from 0.5 at a joint's first ring to 1/12 at its sixth,
                // so bends are blended; the root has no parent and keeps its full weight. The two
                // weights sum to 1.
                const float toParent = j > 0 ? 0.5f * (1 - static_cast<float>(r) / kRings) : 0;
                // For joint 0 the clamp repeats index 0 in place of -1, which would wrap in the
                // unsigned type; its weight there is 0.
                p.joints.push_back(
                    {static_cast<std::uint16_t>(j), static_cast<std::uint16_t>(std::max(j - 1, 0)), 0, 0});
                p.weights.push_back({1 - toParent, toParent, 0, 0});
            }
        }
    // The rings of all joints are stitched as one tube, so the skin has no gaps between joints:
    // 126 rings give 125 bands.
    const auto ringsAll = static_cast<std::uint32_t>(kJoints * kRings);
    for (std::uint32_t r = 0; r + 1 < ringsAll; ++r)
        for (std::uint32_t s = 0; s < kSides; ++s) {
            // The modulo closes each ring: side 23 joins side 0 of the same ring, not the first
            // vertex of the next.
            const std::uint32_t a = r * kSides + s, b = r * kSides + (s + 1) % kSides;
            p.indices.insert(p.indices.end(), {a, b, b + kSides, a, b + kSides, a + kSides});
        }
    mesh.primitives.push_back(std::move(p));
    m.meshes.push_back(std::move(mesh));
    GltfNode body;
    body.name = "Body";
    body.mesh = 0;
    body.skin = 0;
    // The body takes node index 0, so joint j is node j + 1; the child and skin indices below rely
    // on this order.
    m.nodes.push_back(body);
    GltfSkin skin;
    for (int j = 0; j < kJoints; ++j) {
        GltfNode joint;
        joint.name = numbered("Joint", j);
        joint.translation = Vec3(0, j > 0 ? 0.1f : 0, 0);
        // Joint j is node j + 1, so its child is node j + 2; the last joint has none.
        if (j + 1 < kJoints) joint.children = {j + 2};
        m.nodes.push_back(joint);
        skin.joints.push_back(j + 1);
        // Undoes the joint's rest position, the sum of the 0.1 steps above it: joint 3 rests at
        // 0.3 and gets -0.3. Changing the spacing in one place alone would distort the unposed
        // mesh.
        skin.inverseBindMatrices.push_back(
            glm::translate(Mat4(1.0f), Vec3(0, -0.1f * static_cast<float>(j), 0)));
    }
    m.skins.push_back(skin);
    std::string error;
    auto built = SkinnedModel::build(m, error);
    if (!built) std::abort();
    return built;
}

PlatformOptions options(bool window) {
    // Runs while the base class's constructor argument is evaluated, so the driver is chosen
    // before the runtime exists.
    if (window) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformOptions o;
    o.headless = !window;
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    return o;
}

// Builds either kind of crowd from the same geometry. Without a runtime (`ok` false) the
// constructor stops before loading a scene, so callers that open a window test `ok` first.
struct Crowd : BenchRuntime {
    // Stays empty for a rigid crowd, which makes pose() do nothing there.
    std::vector<SkinnedMeshRenderer*> skinned;
    Crowd(bool window, bool rigid) : BenchRuntime(options(window)) {
        if (!ok) return;
        nlohmann::json objects = nlohmann::json::array();
        objects.push_back({{"id", "cam"},
                           {"name", "Cam"},
                           {"position", {0, 1.2, -6}},
                           {"components", {{{"type", "Camera"}}}}});
        objects.push_back({{"id", "floor"},
                           {"name", "Floor"},
                           {"components", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}}}}});
        for (int i = 0; i < kCharacters; ++i)
            objects.push_back({{"id", numbered("c", i)},
                               {"name", numbered("C", i)},
                               {"position", {(i - kCharacters / 2) * 0.8f, 0, 0}},
                               {"components", {{{"type", rigid ? "MeshRenderer" : "SkinnedMeshRenderer"}}}}});
        runtime->loadSceneFromJson({{"scene", "Crowd"}, {"objects", objects}}, "bench crowd");
        const auto model = character();
        for (int i = 0; i < kCharacters; ++i) {
            GameObject* o = runtime->scene().find(numbered("C", i));
            if (rigid) {
                // Each rigid character gets its own copy of the mesh, whereas the skinned ones
                // share one model.
                o->getComponent<MeshRenderer>()->setMesh(std::make_shared<Mesh>(*model->mesh));
            } else {
                auto* r = o->getComponent<SkinnedMeshRenderer>();
                r->setModel(model);
                skinned.push_back(r);
            }
        }
        // One frame before the timed loops keeps first-frame work out of the measurement.
        runtime->frame(1.0f / 60.0f);
    }
    // What an animator does each frame: every joint turned a little.
    void pose(int frame) {
        // The angle is set from the frame number, not added to the last one, so it stays within
        // 0.05 radians per joint however long the run. The joint index shifts the phase, sending a
        // wave along the chain.
        for (SkinnedMeshRenderer* r : skinned)
            for (std::size_t j = 0; j < r->bones().size(); ++j)
                r->bones()[j]->transform().setLocalRotation(glm::angleAxis(
                    0.05f * std::sin(0.1f * static_cast<float>(frame + static_cast<int>(j))), Vec3(0, 0, 1)));
    }
    RenderSystem& render() { return *runtime->system<RenderSystem>(); }
};

// Culling and posing as every headless frame does it. Arg 1: skinned, bones turned each frame as an
// animator would; 2: skinned, bones left still (the render system's share alone); 0: the same meshes
// rigid.
void RenderSkinnedCull9(benchmark::State& state) {
    Crowd crowd(false, state.range(0) == 0);
    int frame = 0;
    for (auto _ : state) {
        // Posing is inside the timed loop, so the gap between Arg 1 and Arg 2 includes turning the
        // bones as well as what follows from their having moved.
        if (state.range(0) == 1) crowd.pose(++frame);
        benchmark::DoNotOptimize(crowd.render().prepare(1920, 1080).joints.data());
    }
    // Read after the loop, so these describe the last prepared frame.
    state.counters["visibleSkinned"] = crowd.render().stats().visibleSkinned;
    state.counters["visibleRigid"] = crowd.render().stats().visibleRenderers;
}
BENCHMARK(RenderSkinnedCull9)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// A whole GL frame on the offscreen driver. Arg 1: skinned, 0: the same meshes rigid.
void RenderSkinnedGlFrame9(benchmark::State& state) {
    Crowd crowd(true, state.range(0) == 0);
    if (!crowd.ok) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Called for both arguments; the rigid crowd has nothing to pose.
        crowd.pose(++frame);
        crowd.runtime->frame(1.0f / 60.0f);
    }
    state.counters["drawCalls"] = crowd.render().stats().drawCalls;
}
BENCHMARK(RenderSkinnedGlFrame9)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
