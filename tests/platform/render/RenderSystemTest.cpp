/*
 * Runs scenes through the render system without drawing pixels and checks settings, error
 * messages, culling and batching. Loading a scene fills the settings from its "render" section,
 * stepping a frame culls the renderers and updates the statistics, and prepare() builds the views,
 * batches and instances for a given size. A step alone leaves the batch count at zero, so tests
 * that look at batches call prepare() themselves.
 */
#include "platform/PlatformSystems.h"
#include "platform/PlatformTypes.h"
#include "platform/core/SceneError.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/MemoryStore.h"
#include "platform/window/Display.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

TEST(RenderSystem, SceneSectionSetsTheLookAndEachLoadStartsFromDefaults) {
    SceneTestContext ctx;
    ctx.loadJson(std::string(R"({"render": {"ambient": [0.1, 0.2, 0.3], "fog": {"enabled": true, "end": 80},
                                "sky": {"kind": "Night", "stars": 1}}, "objects": []})"));
    // The reference is kept over the second load below, so the checks at the end rely on a load
    // resetting the settings in place.
    RenderSettings& s = ctx.runtime().system<RenderSystem>()->settings();
    EXPECT_EQ(s.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(s.fog.enabled);
    EXPECT_EQ(s.fog.end, 80);
    EXPECT_EQ(s.sky.kind, SkyMaterial::Kind::Night);
    EXPECT_EQ(s.sky.zenith, SkyMaterial::night().zenith);  // the kind's look, then the overrides
    EXPECT_EQ(s.sky.stars, 1);

    // Game code swaps the sky and ambient during play.
    s.sky = SkyMaterial::day();
    EXPECT_EQ(ctx.runtime().system<RenderSystem>()->settings().sky.kind, SkyMaterial::Kind::Day);

    // This scene has no "render" section, so the ambient colour and the fog must fall back to
    // their defaults and not linger from the first scene.
    ctx.loadJson(std::string(R"({"objects": []})"));
    EXPECT_EQ(s.ambient, RenderSettings{}.ambient);
    EXPECT_FALSE(s.fog.enabled);
}

TEST(RenderSystem, BadRenderDataNamesTheField) {
    // Each section spoils one field in its own way: an unknown kind, a wrong type, an unknown key,
    // and numbers out of range.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"sky": {"kind": "Dusk"}})", "unknown value \"Dusk\""},
        {R"({"fog": {"start": "near"}})", "field 'render.fog.start'"},
        {R"({"sun": {"colour": [1, 1, 1]}})", "unknown field"},
        {R"({"shadows": {"resolution": 100}})",
         "field 'render.shadows.resolution': must be 256 to 8192, got 100"},
        {R"({"nightLights": 1.5})", "field 'render.nightLights': must be 0 to 1, got 1.5"},
    };
    for (const auto& [section, message] : cases) {
        SCOPED_TRACE(section);
        SceneTestContext ctx;
        // The object list is empty, so only the render section can make the load fail.
        nlohmann::json doc = {{"objects", nlohmann::json::array()},
                              {"render", nlohmann::json::parse(section)}};
        try {
            ctx.loadJson(doc);
            // Reached only if loading did not throw, which would mean the bad value was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            // Only a part of the message is compared, so its wording around that part may change.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(RenderSystem, RenderersSharingMeshAndMaterialBatchTogether) {
    SceneTestContext ctx;
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"id", "cam"}, {"name", "Cam"}, {"components", {{{"type", "Camera"}}}}});
    for (int i = 0; i < 300; ++i) {
        // Colours cycle by i % 3 and the mesh changes at 150, so each of the six pairs of mesh and
        // colour has 50 renderers. Neighbours differ in colour, so batching cannot rely on scene
        // order.
        const char* color = i % 3 == 0 ? "#ff0000" : i % 3 == 1 ? "#00ff00" : "#0000ff";
        // Rows of 20 with x from -10 to 9 and z from 20 to 34, all within the camera's view, so
        // that nothing is culled.
        objects.push_back({{"id", fmt::format("b{}", i)},
                           {"name", "B"},
                           {"position", {(i % 20) - 10, 0, 20 + i / 20}},
                           {"components",
                            {{{"type", "MeshRenderer"},
                              {"mesh", i < 150 ? "Box" : "Sphere"},
                              {"material", {{"color", color}}}}}}});
    }
    // A half-transparent one is drawn on its own, after the opaque ones.
    objects.push_back(
        {{"id", "glass"},
         {"name", "Glass"},
         {"position", {0, 0, 5}},
         {"components",
          {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", {{"color", {1, 1, 1, 0.5}}}}}}}});
    ctx.loadJson({{"objects", objects}});
    ctx.step();
    auto& render = *ctx.runtime().system<RenderSystem>();
    EXPECT_EQ(render.stats().renderers, 301);
    EXPECT_EQ(render.stats().visibleRenderers, 301);
    EXPECT_EQ(render.stats().batches, 0);  // headless frames cull but do not batch
    // Builds the batches that the headless step left out.
    const RenderFrame& frame = render.prepare(1920, 1080);
    EXPECT_EQ(render.stats().batches, 7);  // 2 meshes x 3 colours + the glass
    ASSERT_EQ(frame.views.size(), 1u);
    // The glass stands nearest to the camera, at z = 5, and still comes last because it is
    // transparent.
    EXPECT_TRUE(frame.views[0].batches.back().transparent);
    // One instance for each renderer, however few batches they share.
    EXPECT_EQ(frame.instances.size(), 301u);
}

TEST(RenderSystem, EmptyWindowSizeIsReportedAndReplaced) {
    // Put together by hand because the empty width has to be in the options before the platform
    // systems are added.
    ComponentRegistry registry;
    registerPlatformTypes(registry);
    Runtime runtime(registry, Assets(VANTREL_ASSETS_DIR), std::make_unique<MemoryStore>());
    // Must exist before addPlatformSystems(), which logs the message checked below.
    LogCapture log;
    PlatformOptions options;
    options.width = 0;
    std::string error;
    // An empty size is not fatal: the call succeeds, logs the problem and puts a usable width in
    // its place.
    ASSERT_TRUE(addPlatformSystems(runtime, options, error));
    EXPECT_TRUE(log.contains("0 x 1080 pixels is empty"));
    EXPECT_EQ(runtime.system<Display>()->width, 1280);

    // A window that shrinks to nothing (minimised) draws nothing and sees nothing, without failing.
    runtime.loadSceneFromJson(nlohmann::json::parse(R"({"scene": "T", "objects": [
        {"id": "c", "name": "C", "components": [{"type": "Camera"}]},
        {"id": "b", "name": "B", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]})"),
                              "t");
    runtime.frame(0.02f);
    auto* box = runtime.scene().find("B")->getComponent<MeshRenderer>();
    EXPECT_TRUE(box->isVisible());
    // Set directly on the display to mimic minimising. The box's visibility is checked after
    // another frame, since culling happens there.
    runtime.system<Display>()->height = 0;
    runtime.frame(0.02f);
    EXPECT_FALSE(box->isVisible());
}

TEST(RenderSystem, SceneChangesAndDestroyedRenderersLeaveNothingBehind) {
    SceneTestContext ctx;
    ctx.loadJson(std::string(R"({"objects": [
        {"id": "c", "name": "C", "components": [{"type": "Camera"}, {"type": "Light"}]},
        {"id": "p", "name": "P", "position": [0, 0, 5], "components": [{"type": "ParticleSystem"}]},
        {"id": "a", "name": "A", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"id": "b", "name": "B", "position": [1, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]})"));
    ctx.step();
    auto& render = *ctx.runtime().system<RenderSystem>();
    EXPECT_EQ(render.stats().visibleRenderers, 2);
    ctx.scene().destroy(ctx.object("A"));
    ctx.step(2);
    // Only the sphere is left; the particle system is not counted as a renderer.
    EXPECT_EQ(render.stats().renderers, 1);
    ctx.loadJson(std::string(R"({"objects": []})"));
    ctx.step();
    EXPECT_EQ(render.stats().renderers, 0);
    // The camera went with the old scene, and without a camera there is no view to prepare.
    EXPECT_TRUE(render.prepare(64, 64).views.empty());
}

TEST(RenderSystem, HeadlessFramesDrawNoShadowMap) {
    SceneTestContext ctx;
    ctx.loadJson(std::string(R"({"render": {"shadows": {"enabled": true}}, "objects": [
        {"id": "cam", "name": "Cam", "components": [{"type": "Camera"}]},
        {"id": "box", "name": "Box", "position": [0, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]})"));
    // The scene asks for shadows, so it is the headless runtime that keeps the shadow pass off
    // here. A pass with casters would need the box a second time.
    const RenderFrame& frame = ctx.runtime().system<RenderSystem>()->prepare(640, 360);
    EXPECT_FALSE(frame.shadow.enabled);
    EXPECT_TRUE(frame.shadow.casters.empty());
    EXPECT_EQ(frame.instances.size(), 1u);  // the box once, for the camera only
}
