/*
 * Draws frames in an offscreen GL context and checks the pixels read back, along with the
 * renderer's log messages and counts. Each test makes a small GlTestRuntime, skips itself if there
 * is no context, then loads a scene and steps it. A capture draws the current state again, so
 * several tests change a setting, an image or a mesh and capture without another step. Expected
 * colours are worked out from simple light values, mostly ambient light alone. Pixel rows count
 * from the top.
 */
#include "platform/overlay/DeveloperOverlay.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UiDrawList.h"
#include "support/GlTestRuntime.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// GTEST_SKIP returns from the function it stands in, so this is a macro for use directly in a test
// body; inside a helper function it would not end the test. It belongs before anything that needs
// the context.
#define REQUIRE_GL(gl) \
    if (!(gl).available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << (gl).why()

// A UI draw list made by hand: one quad per call.
class HandMadeUi : public UiDrawSource {
public:
    UiDrawList list;
    void quad(float x0, float y0, float x1, float y1, const UiImage* image, Color c) {
        // Indices count from the start of the shared vertex list, so base is taken before the
        // corners are added. The second quad gets base 4, indices 4, 5, 6, 4, 6, 7 and a batch
        // that starts at index 6.
        const auto base = static_cast<std::uint32_t>(list.vertices.size());
        list.vertices.push_back({{x0, y0}, {0, 0}, c});
        list.vertices.push_back({{x1, y0}, {1, 0}, c});
        list.vertices.push_back({{x1, y1}, {1, 1}, c});
        list.vertices.push_back({{x0, y1}, {0, 1}, c});
        const auto first = static_cast<std::uint32_t>(list.indices.size());
        list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        list.batches.push_back({image, first, 6});
    }
    // Only the size is filled in here. The list is kept between frames and handed out by
    // reference, so the same quads are drawn until a test adds more.
    const UiDrawList& buildUiDrawList(const Vec2& screenSize) override {
        list.screenSize = screenSize;
        return list;
    }
};

void expectPixel(const GlTestRuntime::Pixels& p, int x, int y, std::array<int, 3> rgb, int tolerance = 3) {
    SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
    const std::uint8_t* px = p.at(x, y);
    // Compares red, green and blue but not alpha. The tolerance leaves room for rounding, as with
    // 0.5 * 255 = 127.5, which is expected as 128.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], rgb[c], tolerance) << "channel " << c;
}

// The camera hangs 5 above the floor and is turned 90 degrees about x to look straight down, so
// the middle pixel shows the floor. Other tests change this scene by position: the floor must stay
// objects[1] with its renderer as the first component.
const char* kLitScene =
    R"({"render": {"ambient": [0.2, 0.2, 0.2], "sun": {"rotation": [90, 0, 0], "intensity": 1}},
    "objects": [
    {"id": "cam", "name": "Cam", "position": [0, 5, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"id": "floor", "name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Plane",
        "material": {"color": [1, 0, 0]}}]}]})";

} // namespace

TEST(RenderGl, UiListIsDrawnOverTheSceneWithItsImages) {
    GlTestRuntime gl(200, 100);
    REQUIRE_GL(gl);
    UiImage coverage{2, 2, UiImage::Format::Alpha8, {255, 255, 255, 255}, 1, "full"};
    // An Alpha8 image gives only coverage and the colour comes from the vertices. Here 128 of 255
    // lets about half the green through, which over black gives 128.
    UiImage half{1, 1, UiImage::Format::Alpha8, {128}, 1, "half"};
    UiImage picture{1, 1, UiImage::Format::Rgba8, {0, 0, 255, 255}, 1, "blue"};
    HandMadeUi ui;
    ui.quad(10, 10, 50, 50, nullptr, {1, 0, 0, 1});
    ui.quad(60, 10, 100, 50, &coverage, {0, 1, 0, 1});
    ui.quad(60, 60, 100, 90, &half, {0, 1, 0, 1});
    ui.quad(110, 10, 150, 50, &picture, Color::white());
    ui.quad(160, 10, 190, 50, nullptr, {1, 1, 1, 0.5f});  // half white over the black clear
    gl.render().setUiSource(&ui);
    // With no objects there is no camera either, so the quads lie over a plain black clear and
    // blended values are easy to work out.
    gl.loadJson(nlohmann::json::parse(R"({"objects": []})"));
    gl.step();
    auto p = gl.capture();
    ASSERT_EQ(p.width, 200);
    expectPixel(p, 30, 30, {255, 0, 0});
    expectPixel(p, 80, 30, {0, 255, 0});
    expectPixel(p, 80, 75, {0, 128, 0});
    expectPixel(p, 130, 30, {0, 0, 255});
    expectPixel(p, 175, 30, {128, 128, 128});
    expectPixel(p, 5, 5, {0, 0, 0});  // y down: the red quad does not reach the top rows
    expectPixel(p, 30, 70, {0, 0, 0});

    // A changed image is uploaded again once its version moves on.
    picture.pixels = {255, 255, 0, 255};
    // Still blue on purpose: the renderer goes by the version alone, so code that writes pixels
    // has to raise it too.
    p = gl.capture();
    expectPixel(p, 130, 30, {0, 0, 255});
    ++picture.version;
    p = gl.capture();
    expectPixel(p, 130, 30, {255, 255, 0});
    // ui is declared after gl and is therefore destroyed first, so the renderer has to let go of
    // it here.
    gl.render().setUiSource(nullptr);
}

TEST(RenderGl, LitSceneSkyAndContextLoss) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    gl.loadJson(nlohmann::json::parse(kLitScene));
    gl.step();
    const auto lit = gl.capture();
    ASSERT_EQ(lit.width, 160);
    // Looking straight down at a red floor lit from straight above: ambient 0.2 + sun 1.
    expectPixel(lit, 80, 45, {255, 0, 0});
    EXPECT_EQ(gl.render().stats().drawCalls, 2);  // the sky and the floor

    gl.runtime().system<RenderSystem>()->settings().sun.intensity = 0;  // ambient only
    // 0.2 * 255 = 51, in red only because the floor's colour has no green or blue. In the first
    // capture 0.2 + 1 went past full brightness and was cut off at 255.
    expectPixel(gl.capture(), 80, 45, {51, 0, 0});

    // After a lost context everything is made again and the frame comes out the same.
    gl.runtime().system<RenderSystem>()->settings().sun.intensity = 1;
    gl.render().contextLost();
    gl.step();
    // Compares every byte, without tolerance. The sun had to go back to 1 first, because the
    // earlier picture was taken with it.
    EXPECT_EQ(gl.capture().rgba, lit.rgba);
}

TEST(RenderGl, SkyFillsWhatGeometryLeaves) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    gl.loadJson(nlohmann::json::parse(R"({"objects": [
        {"id": "cam", "name": "Cam", "rotation": [-30, 0, 0], "components": [{"type": "Camera"}]}]})"));
    gl.step();
    auto day = gl.capture();
    // A turn of -30 about x tilts the camera upwards, so a pixel in row 2 lies well above the
    // horizon. Index 0 is red and index 2 is blue.
    const std::uint8_t* top = day.at(80, 2);
    EXPECT_GT(top[2], top[0] + 40);  // blue above
    EXPECT_GT(top[2], 150);
    gl.render().settings().sky = SkyMaterial::night();
    auto night = gl.capture();
    EXPECT_LT(night.at(80, 2)[2], 60);  // the sky changes during play
}

TEST(RenderGl, MissingTextureAndBrokenMeshAreReportedNotFatal) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    LogCapture log;
    gl.loadJson(
        nlohmann::json::parse(R"({"render": {"ambient": [1, 1, 1], "sun": {"intensity": 0}}, "objects": [
        {"id": "cam", "name": "Cam", "position": [0, 5, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"id": "floor", "name": "Floor", "components": [{"type": "MeshRenderer", "mesh": "Plane",
            "material": {"texture": "textures/no-such-file.png"}}]},
        {"id": "bad", "name": "Bad", "components": [{"type": "MeshRenderer"}]}]})"));
    auto broken = std::make_shared<Mesh>("broken");
    broken->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // Three vertices allow the indices 0 to 2, so 7 points past the end.
    broken->setTriangles({0, 1, 7});
    gl.runtime().scene().find("Bad")->getComponent<MeshRenderer>()->setMesh(broken);
    // Two frames are needed here: a message repeated in each frame would make the count below 2.
    gl.step(2);
    EXPECT_TRUE(log.contains("texture \"textures/no-such-file.png\" cannot be read"));
    EXPECT_TRUE(log.contains("mesh \"broken\" is not drawn: triangle index 7"));
    int reported = 0;
    for (const std::string& e : log.errors()) reported += e.find("broken") != std::string::npos;
    EXPECT_EQ(reported, 1);  // once, not every frame
    // The placeholder check is magenta and black.
    auto p = gl.capture();
    int magenta = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 40; x < 120; ++x)
            magenta += p.at(x, y)[0] > 200 && p.at(x, y)[1] < 40 && p.at(x, y)[2] > 200;
    // The area searched is 80 by 50, or 4000 pixels. Asking for just over 100 keeps the test
    // independent of how large the squares appear.
    EXPECT_GT(magenta, 100);
}

TEST(RenderGl, MaterialTextureIsSampled) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    TempDir dir;
    const std::string file = (dir.path() / "green.png").string();
    std::string error;
    const std::vector<std::uint8_t> green = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(writePng(file, 2, 2, green, error));
    nlohmann::json scene = nlohmann::json::parse(kLitScene);
    // White ambient light and no sun leave the texture's colour unchanged in the picture.
    scene["render"] = {{"ambient", {1, 1, 1}}, {"sun", {{"intensity", 0}}}};
    // The assignment replaces the whole material, so the red of kLitScene goes too and has no part
    // in the result.
    scene["objects"][1]["components"][0]["material"] = {
        {"texture", file}};  // an absolute path is taken as it is
    gl.loadJson(scene);
    gl.step();
    expectPixel(gl.capture(), 80, 45, {0, 255, 0});
}

namespace {

class OverlayCounter : public Behaviour {
public:
    int calls = 0;
    void onOverlay() override { ++calls; }
};

} // namespace

TEST(RenderGl, OverlayRunsBehaviourOverlayHooksOnlyWhileShown) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    gl.loadJson(nlohmann::json::parse(kLitScene));
    auto* counter = gl.runtime().scene().createObject("Overlay")->addComponent<OverlayCounter>();
    auto* overlay = gl.runtime().system<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
    gl.step(2);
    EXPECT_EQ(counter->calls, 0);
    overlay->setShown(true);
    gl.step(3);
    // One call for each step while shown. The count is not reset, so it must still be 3 after the
    // hidden step that follows.
    EXPECT_EQ(counter->calls, 3);
    overlay->setShown(false);
    gl.step();
    EXPECT_EQ(counter->calls, 3);
}

TEST(RenderGl, LocalLightsAndParticlesShowWhereTheyAre) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    nlohmann::json scene = nlohmann::json::parse(kLitScene);
    scene["render"] = {{"ambient", {0.1, 0.1, 0.1}}, {"sun", {{"intensity", 0}}}};
    scene["objects"].push_back(nlohmann::json::parse(R"({"id": "lamp", "name": "Lamp", "position": [0, 1, 0],
        "components": [{"type": "Light", "intensity": 4, "range": 2.5}]})"));
    // With no start speed and no gravity the particles do not drift away, so they gather near the
    // emitter over the steps.
    scene["objects"].push_back(
        nlohmann::json::parse(R"({"id": "spray", "name": "Spray", "position": [-3, 1, 0],
        "components": [{"type": "ParticleSystem", "emissionRate": 200, "startSpeed": 0, "startSize": 0.5,
                        "gravity": [0, 0, 0], "startColor": [0, 0, 1, 1]}]})"));
    gl.loadJson(scene);
    gl.step(6);
    auto p = gl.capture();
    // Under the lamp the floor glows; beyond its range it has only the ambient.
    EXPECT_GT(p.at(80, 45)[0], 200);
    // The lamp hangs 1 above the floor with a range of 2.5, so it reaches about sqrt(6.25 - 1) =
    // 2.3 m along it. This pixel is 70 columns from the middle, about 4.5 m out with a vertical
    // angle of 60 degrees. Only the ambient is left: 0.1 * 255 = 25.5, expected as 26.
    expectPixel(p, 150, 45, {26, 0, 0});
    // The blue puff shows where the camera projects it.
    const Vec3 at = Camera::main(gl.runtime().scene())->worldToScreenPoint({-3, 1, 0}, {160, 90});
    // worldToScreenPoint counts y upwards from the bottom and the captured rows count downwards,
    // hence 90 - y.
    const std::uint8_t* puff = p.at(static_cast<int>(at.x), 90 - static_cast<int>(at.y));
    EXPECT_GT(puff[2], 150);
    EXPECT_LT(puff[0], 100);

    gl.runtime().scene().find("Lamp")->getComponent<Light>()->intensity = 0;
    // The same pixel falls back to the ambient value, which shows that the glow came from the
    // lamp.
    expectPixel(gl.capture(), 80, 45, {26, 0, 0});
}

TEST(RenderGl, RunTimeMeshWithVertexAlphaIsRedrawnWhenRebuilt) {
    GlTestRuntime gl(160, 90);
    REQUIRE_GL(gl);
    nlohmann::json scene = nlohmann::json::parse(kLitScene);
    scene["objects"].push_back(nlohmann::json::parse(R"({"id": "marks", "name": "Marks",
        "components": [{"type": "MeshRenderer", "material": {"vertexAlpha": true}}]})"));
    gl.loadJson(scene);
    auto* marks = gl.runtime().scene().find("Marks")->getComponent<MeshRenderer>();
    // A renderer without a mesh in the scene data starts with a null one. The mesh set next is
    // still empty and is filled only by build.
    ASSERT_EQ(marks->mesh(), nullptr);
    auto mesh = std::make_shared<Mesh>("marks");
    marks->setMesh(mesh);
    // A black quad a little above the floor, its alpha from the vertex colours.
    auto build = [&](float alpha) {
        mesh->clear();
        // The height of 0.01 keeps the quad out of the floor's own plane, where equal depths would
        // leave it open which of the two shows.
        mesh->setVertices({{-1, 0.01f, -1}, {1, 0.01f, -1}, {-1, 0.01f, 1}, {1, 0.01f, 1}});
        mesh->setNormals(std::vector<Vec3>(4, Vec3(0, 1, 0)));
        mesh->setColors(std::vector<Color>(4, Color{0, 0, 0, alpha}));
        // Both triangles are wound so that the cross product of their edges points up, as the
        // normals do, towards the camera.
        mesh->setTriangles({0, 2, 1, 2, 3, 1});
    };
    build(1);
    gl.step();
    expectPixel(gl.capture(), 80, 45, {0, 0, 0});
    build(0.5f);
    // Half of the floor's red shows through the black: 0.5 * 255 = 127.5. No step comes between,
    // so the capture itself must take up the rebuilt mesh.
    expectPixel(gl.capture(), 80, 45, {128, 0, 0});
    mesh->clear();  // an empty mesh draws nothing and is not seen
    expectPixel(gl.capture(), 80, 45, {255, 0, 0});
    EXPECT_FALSE(marks->isVisible());
}
