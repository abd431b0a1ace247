/*
 * Checks skinned mesh renderers without drawing pixels: their bounds, visibility, model loading
 * and the joint data they hand to a frame. Most tests load a small JSON scene, give the renderer a
 * generated two-bone bar and pose it through the bones' transforms. Results are then read from the
 * renderer itself, from the render system's statistics or from a prepared frame. The loading tests
 * instead name a model file in the scene and use temporary folders, so the model arrives while the
 * scene loads.
 */
#include "platform/anim/Skeleton.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfModel.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/SceneTestContext.h"
#include "support/SkinFixture.h"

#include <gtest/gtest.h>

namespace {

// Builds the test model in memory, so no asset file is needed. Null comes back, with a failure
// already recorded, if parsing or building fails.
std::shared_ptr<const SkinnedModel> bar(const BarOptions& o = {}) {
    std::string error;
    auto m = GltfModel::parse(barGlb(o), error);
    EXPECT_TRUE(m) << error;
    auto s = m ? SkinnedModel::build(*m, error) : nullptr;
    EXPECT_TRUE(s) << error;
    return s;
}

// A camera at the origin looking along +z and one skinned renderer without a model file.
const char* kScene = R"({"objects": [
    {"id": "cam", "name": "Cam", "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"id": "bar", "name": "Bar", "position": [0, 0, 5], "components": [{"type": "SkinnedMeshRenderer"}]}]})";

// Asks for the skinned model in its own awake, which runs before the renderer's.
class AsksForTheModel : public Behaviour {
public:
    // Records the bone count, or -1 if the renderer or its model is absent at this moment.
    void awake() override {
        auto* r = getComponent<SkinnedMeshRenderer>();
        bones = r && r->model() ? static_cast<int>(r->bones().size()) : -1;
    }
    // Stays at -2 if awake never ran, which keeps that apart from the -1 for a model that was not
    // there.
    int bones = -2;
};

}  // namespace

// Skins every vertex on the CPU and compares the result with the renderer's box: the box must
// contain each vertex, yet not be much larger than the mesh.
TEST(SkinnedMeshRenderer, ItsBoxHoldsThePosedMeshInEveryPose) {
    SceneTestContext ctx;
    ctx.loadJson(kScene);
    auto* r = ctx.object("Bar")->getComponent<SkinnedMeshRenderer>();
    r->setModel(bar());
    const auto& bones = r->bones();
    ASSERT_EQ(bones.size(), 2u);
    struct Case {
        const char* name;
        Vec3 objectAt, objectScale;
        Quat rootTurn, tipTurn;
        Vec3 tipAt;
    };
    // The quaternion constructor takes w first, so this is the identity rotation.
    const Quat none(1, 0, 0, 0);
    const Case cases[] = {
        {"rest", {0, 0, 5}, Vec3(1), none, none, {0, 1, 0}},
        {"tip bent", {0, 0, 5}, Vec3(1), none, glm::angleAxis(1.5f, Vec3(0, 0, 1)), {0, 1, 0}},
        {"moved, scaled, both turned",
         {3, -1, 8},
         Vec3(2),
         glm::angleAxis(0.7f, Vec3(1, 0, 0)),
         glm::angleAxis(-2.0f, Vec3(0, 1, 1) / std::sqrt(2.0f)),
         {0, 1, 0}},
        {"tip pulled out", {0, 0, 5}, Vec3(1), none, none, {0.5f, 1.5f, 0}},
    };
    // Every case sets all five pose values on the same renderer, so nothing of the previous pose
    // remains.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r->transform().setPosition(c.objectAt);
        r->transform().setLocalScale(c.objectScale);
        bones[0]->transform().setLocalRotation(c.rootTurn);
        bones[1]->transform().setLocalRotation(c.tipTurn);
        bones[1]->transform().setLocalPosition(c.tipAt);
        std::vector<Mat4> joints;
        r->jointMatrices(joints);
        const Bounds box = r->bounds();
        const Mat4 toWorld = r->transform().localToWorldMatrix();
        const SkinnedModel& s = *r->model();
        // Starts inside out, so that the first vertex sets both corners.
        Vec3 lo(1e9f), hi(-1e9f);
        for (std::size_t v = 0; v < s.mesh->vertices().size(); ++v) {
            // Starts from the zero matrix, as the loop adds up four weighted joint matrices. An
            // identity start would add the unskinned position on top.
            Mat4 skin(0.0f);
            for (int k = 0; k < 4; ++k)
                skin += joints[s.joints[v][static_cast<std::size_t>(k)]] * s.weights[v][k];
            const Vec3 p = Vec3(toWorld * skin * Vec4(s.mesh->vertices()[v], 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
            // The box is widened by 0.0001 to allow for rounding. The extra parentheses keep the
            // comma within the braces from splitting the macro's argument.
            EXPECT_TRUE((Bounds{box.center, box.extents + Vec3(1e-4f)}.contains(p))) << "vertex " << v;
        }
        // Padded, not a box the size of the city: within a joint radius of the posed mesh.
        const float slack = s.jointRadius[0] * 2 * c.objectScale.x;
        // The limit is four scaled joint radii. Padding of one radius on both sides of each axis
        // makes the sizes differ by 2r per axis, a length of about 3.46r, which still fits. Taking
        // scale.x is enough because the cases scale uniformly.
        EXPECT_LT(glm::length(box.size() - (hi - lo)), slack * 2);
    }
}

// Moves the mesh by its bone while the object stays put, so the flag has to follow the posed
// bounds and not the object's position.
TEST(SkinnedMeshRenderer, CamerasSetItsVisibleFlagHeadless) {
    SceneTestContext ctx;
    ctx.loadJson(kScene);
    auto* r = ctx.object("Bar")->getComponent<SkinnedMeshRenderer>();
    r->setModel(bar());
    ctx.step();
    EXPECT_TRUE(r->isVisible());
    RenderSystem& render = *ctx.runtime().system<RenderSystem>();
    EXPECT_EQ(render.stats().skinnedRenderers, 1);
    EXPECT_EQ(render.stats().visibleSkinned, 1);
    // Bent far out to the side by its root bone, out of the camera's sight.
    r->bones()[0]->transform().setLocalPosition(Vec3(0, 0, -20));
    // The object stands at z = 5, so the root bone's -20 puts the mesh near z = -15, behind the
    // camera at the origin.
    ctx.step();
    EXPECT_FALSE(r->isVisible());
    r->bones()[0]->transform().setLocalPosition(Vec3(0));
    ctx.step();
    EXPECT_TRUE(r->isVisible());
    r->setEnabled(false);
    ctx.step();
    EXPECT_FALSE(r->isVisible());
    // A disabled renderer drops out of the count altogether, unlike one that is merely out of
    // sight.
    EXPECT_EQ(render.stats().skinnedRenderers, 0);
}

TEST(SkinnedMeshRenderer, AModelThatCannotBeHadLogsItsObjectAndFileAndDrawsNothing) {
    TempDir assets;
    assets.write("characters/Broken.glb", "glTF but not really");
    SceneTestContext::Setup setup;
    setup.assetsDir = assets.path();
    SceneTestContext ctx(setup);
    for (const char* file : {"characters/Missing.glb", "characters/Broken.glb"}) {
        SCOPED_TRACE(file);
        // A fresh capture for each file, opened before loading, so that it counts only this
        // scene's errors.
        LogCapture log;
        ctx.loadJson(
            nlohmann::json{{"objects",
                            {{{"id", "cam"}, {"name", "Cam"}, {"components", {{{"type", "Camera"}}}}},
                             {{"id", "p"},
                              {"name", "Walker"},
                              {"position", {0, 0, 5}},
                              {"components", {{{"type", "SkinnedMeshRenderer"}, {"model", file}}}}}}}});
        ctx.step();
        // Exactly one error after both loading and a step: the failure is not logged again by the
        // frame. It must be an ASSERT because the next lines read the first entry.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("Walker"), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(file), std::string::npos) << log.errors()[0];
        auto* r = ctx.object("Walker")->getComponent<SkinnedMeshRenderer>();
        EXPECT_FALSE(r->model());
        EXPECT_TRUE(r->bones().empty());
        EXPECT_FALSE(r->isVisible());
    }
}

TEST(SkinnedMeshRenderer, FindsItsModelInTheGeneratedFolderBesideTheAssets) {
    TempDir root;
    const std::vector<unsigned char> bytes = barGlb();
    // Built from the iterator range, which keeps the zero bytes of the binary file; a C string
    // would end at the first one.
    const std::string text(bytes.begin(), bytes.end());
    root.write("generated/characters/Bar.glb", text);
    root.write("assets/scenes/.keep", "");
    SceneTestContext::Setup setup;
    setup.assetsDir = root.path() / "assets";
    SceneTestContext ctx(setup);
    // The type must be registered before the scene that names it is loaded.
    ctx.registry().add<AsksForTheModel>("AsksForTheModel");
    LogCapture log;
    ctx.loadJson(R"({"objects": [{"id": "b", "name": "Bar",
        "components": [{"type": "AsksForTheModel"},
                       {"type": "SkinnedMeshRenderer", "model": "characters/Bar.glb",
                        "material": {"color": [0, 1, 0]}}]}]})");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    // Two bones prove that the model was already available when another component asked for it
    // ahead of the renderer's own awake.
    EXPECT_EQ(ctx.object("Bar")->getComponent<AsksForTheModel>()->bones, 2);
    auto* r = ctx.object("Bar")->getComponent<SkinnedMeshRenderer>();
    ASSERT_TRUE(r->model());
    EXPECT_EQ(r->material().color, (Color{0, 1, 0, 1}));  // the scene's material wins
    EXPECT_EQ(ctx.runtime().assets().findFile("characters/Bar.glb"),
              root.path() / "generated/characters/Bar.glb");
    // A file in the assets themselves comes first.
    root.write("assets/characters/Bar.glb", text);
    // The same lookup gave the generated file a moment ago, so the search has to notice files
    // added while running.
    EXPECT_EQ(ctx.runtime().assets().findFile("characters/Bar.glb"),
              root.path() / "assets/characters/Bar.glb");
    // A file found in neither folder still yields the path it would have in the assets.
    EXPECT_EQ(ctx.runtime().assets().findFile("characters/None.glb"),
              root.path() / "assets/characters/None.glb");
}

TEST(SkinnedMeshRenderer, EachDrawnRendererPosesOnceAFrameWhateverSeesIt) {
    SceneTestContext ctx;
    // Two cameras side by side, both seeing "Near"; "Away" is behind them.
    ctx.loadJson(R"({"objects": [
        {"id": "l", "name": "Left", "components": [{"type": "Camera", "rect": [0, 0, 0.5, 1]}]},
        {"id": "r", "name": "Right", "components": [{"type": "Camera", "rect": [0.5, 0, 0.5, 1]}]},
        {"id": "n", "name": "Near", "position": [0, 0, 5], "components": [{"type": "SkinnedMeshRenderer"}]},
        {"id": "a", "name": "Away", "position": [0, 0, -9], "components": [{"type": "SkinnedMeshRenderer"}]}]})");
    auto* near = ctx.object("Near")->getComponent<SkinnedMeshRenderer>();
    auto* away = ctx.object("Away")->getComponent<SkinnedMeshRenderer>();
    near->setModel(bar());
    away->setModel(bar());
    near->bones()[1]->transform().setLocalRotation(glm::angleAxis(1.0f, Vec3(0, 0, 1)));
    // Prepares the frame directly, without a step; each camera's rectangle covers half of the 400
    // pixel width.
    const RenderFrame& frame = ctx.runtime().system<RenderSystem>()->prepare(400, 200);
    ASSERT_EQ(frame.views.size(), 2u);
    // One block of joints in total, although two cameras see the near bar: the views share its
    // pose, and the bar behind them takes no space.
    ASSERT_EQ(frame.joints.size(), static_cast<std::size_t>(kJointsPerSkin));
    std::vector<Mat4> expected;
    near->jointMatrices(expected);
    for (const CameraView& v : frame.views) {
        ASSERT_EQ(v.skinned.size(), 1u);
        EXPECT_EQ(v.skinned[0].firstJoint, 0u);
        EXPECT_EQ(v.skinned[0].model, near->model().get());
        EXPECT_EQ(frame.instances[v.skinned[0].batch.firstInstance], near->transform().localToWorldMatrix());
    }
    // Compares the bent tip joint, as the untouched root would not show that the pose reached the
    // frame.
    EXPECT_EQ(frame.joints[1], expected[1]);
    EXPECT_TRUE(near->isVisible());
    EXPECT_FALSE(away->isVisible());
}
