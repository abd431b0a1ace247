// Drawn pixels of skinned meshes: bent by their bones, in the shadow pass, and lit, fogged and
// shaded at night exactly as the same mesh drawn rigidly.
#include "platform/anim/Skeleton.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfModel.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Png.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/GlTestRuntime.h"
#include "support/SkinFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in a
// test body; inside a helper function it would leave only the helper.
#define REQUIRE_GL(gl) \
    if (!(gl).available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << (gl).why()

constexpr int kWidth = 160, kHeight = 120;

// Parses the glTF bytes that barGlb makes in memory, then builds the skinned model from them. A
// failure at either step is reported with its error text and gives null.
std::shared_ptr<const SkinnedModel> bar() {
    BarOptions o;
    o.width = 0.4f;
    std::string error;
    auto m = GltfModel::parse(barGlb(o), error);
    EXPECT_TRUE(m) << error;
    auto s = m ? SkinnedModel::build(*m, error) : nullptr;
    EXPECT_TRUE(s) << error;
    return s;
}

// The bar standing on a white floor, seen from 4 m in front and a little above; the sun straight
// overhead, so a shadow falls right under what casts it.
nlohmann::json barScene(const nlohmann::json& render) {
    nlohmann::json r = {{"ambient", {0.25, 0.25, 0.25}},
                        {"sun", {{"rotation", {90, 0, 0}}, {"intensity", 0.9}}},
                        {"shadows", {{"enabled", true}, {"distance", 30}, {"resolution", 1024}}}};
    // update() replaces whole top-level keys and does not merge into them: a case that passes its
    // own "sun" loses the rotation and intensity above, so it must name both.
    r.update(render);
    return {{"render", r},
            {"objects",
             {{{"id", "cam"},
               {"name", "Cam"},
               {"position", {0, 1.6, -4}},
               {"rotation", {10, 0, 0}},
               {"components", {{{"type", "Camera"}, {"fieldOfView", 60}}}}},
              {{"id", "floor"},
               {"name", "Floor"},
               {"components",
                {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", {{"color", {1, 1, 1}}}}}}}},
              {{"id", "bar"}, {"name", "Bar"}, {"components", {{{"type", "SkinnedMeshRenderer"}}}}},
              {{"id", "rigid"}, {"name", "Rigid"}, {"components", {{{"type", "MeshRenderer"}}}}}}}};
}

struct Pixel {
    int x, y;  // from the top left
};

// Needs a main camera in the loaded scene. Screen points count y from the bottom and captured rows
// from the top, hence the flip: y = 30.6 is cut to 30 and becomes row 89 of 120.
Pixel pixelOf(GlTestRuntime& gl, const Vec3& world) {
    const Vec3 p = Camera::main(gl.runtime().scene())->worldToScreenPoint(world, Vec2(kWidth, kHeight));
    return {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y)};
}

// Tells the bar's red-dominant colour from white, grey or black by ratios, so shading hardly
// matters. White fails, as 255 is not above 530; the extra 20 keeps nearly black pixels such as
// (5, 0, 0) from passing.
bool barColoured(const GlTestRuntime::Pixels& p, Pixel at) {
    const std::uint8_t* c = p.at(at.x, at.y);
    return c[0] > 2 * c[2] + 20 && c[0] > 2 * c[1];
}

int brightness(const GlTestRuntime::Pixels& p, Pixel at) {
    const std::uint8_t* c = p.at(at.x, at.y);
    return c[0] + c[1] + c[2];
}

// Both references point at objects owned by the loaded scene; the struct itself owns nothing.
struct BarScene {
    SkinnedMeshRenderer& skinned;
    GameObject& rigid;  // inactive at first: found by name only while active
};

BarScene setUp(GlTestRuntime& gl, const nlohmann::json& render = nlohmann::json::object()) {
    gl.loadJson(barScene(render));
    auto* r = gl.runtime().scene().find("Bar")->getComponent<SkinnedMeshRenderer>();
    r->setModel(bar());
    // Look the object up before switching it off, since find() would no longer return it
    // afterwards; the returned reference is then the way to reach it.
    GameObject* rigid = gl.runtime().scene().find("Rigid");
    rigid->setActive(false);
    return {*r, *rigid};
}

}  // namespace

// Samples the same four pixels before and after the bend. The camera stays still, so positions
// worked out once serve both captures.
TEST(SkinnedGl, BendingABoneMovesTheMeshAndItsShadow) {
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    SkinnedMeshRenderer& r = setUp(gl).skinned;
    gl.step();
    const auto straight = gl.capture();
    ASSERT_EQ(straight.width, kWidth);
    // The quarter turn is about the tip bone at height 1, so (0, 1.7) lies 0.7 above it and lands
    // at (-0.7, 1.0), which is the side point. The z of -0.2 is the front face of the 0.4 wide
    // bar.
    const Pixel upper = pixelOf(gl, {0, 1.7f, -0.2f}), side = pixelOf(gl, {-0.7f, 1.0f, -0.2f});
    const Pixel underArm = pixelOf(gl, {-0.7f, 0, 0}), openFloor = pixelOf(gl, {-0.7f, 0, -1.5f});
    EXPECT_TRUE(barColoured(straight, upper));
    EXPECT_FALSE(barColoured(straight, side));

    // Tip turned a quarter about z: the upper half now sticks out sideways (+y to -x).
    r.bones()[1]->transform().setLocalRotation(glm::angleAxis(math::kPi / 2, Vec3(0, 0, 1)));
    gl.step();
    const auto bent = gl.capture();
    EXPECT_FALSE(barColoured(bent, upper));
    EXPECT_TRUE(barColoured(bent, side));
    // The arm's shadow lies on the floor under it; the open floor beside is as lit as before.
    EXPECT_LT(brightness(bent, underArm), brightness(straight, underArm) - 60);
    // This point is 1.5 m nearer the camera than the arm, and the overhead sun casts no shadow
    // that far out. It shows that the darkening is local and not a change of the whole frame.
    EXPECT_NEAR(brightness(bent, openFloor), brightness(straight, openFloor), 6);
    EXPECT_TRUE(r.isVisible());
    // Writes the bent frame to a folder for looking at by eye when the variable is set; the result
    // of the write does not affect the test.
    if (const char* dir = std::getenv("VANTREL_SHOT_DIR")) {
        std::string error;
        writePng(std::string(dir) + "/skinned-bar.png", bent.width, bent.height, bent.rgba, error);
    }
}

// Each case renders three frames of one scene: the skinned bar, the rigid bar and neither. The
// bones stay in their rest pose, where skinning must leave the vertices where the plain mesh has
// them.
TEST(SkinnedGl, LooksExactlyAsTheSameMeshDrawnRigidly) {
    struct Case {
        const char* name;
        nlohmann::json render;
        Material material;
    };
    Material day, fogged, glowing, glass;
    glass.color = {0.9f, 0.9f, 0.2f, 0.5f};
    day.color = {0.8f, 0.5f, 0.2f, 1};
    fogged.color = {0.2f, 0.4f, 0.9f, 1};
    glowing.color = {0.3f, 0.3f, 0.3f, 1};
    glowing.emissive = {0.8f, 0.6f, 0.1f, 1};
    glowing.nightEmissive = true;
    const Case cases[] = {
        {"day", nlohmann::json::object(), day},
        {"fog", {{"fog", {{"enabled", true}, {"start", 1}, {"end", 8}, {"color", {0.6, 0.6, 0.7}}}}}, fogged},
        {"night glow",
         {{"nightLights", 1}, {"sun", {{"rotation", {60, 30, 0}}, {"intensity", 0.2}}}},
         glowing},
        {"see-through", nlohmann::json::object(), glass},
    };
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloads the scene for every case, so neither render settings nor active flags carry over
        // from the case before.
        const BarScene scene = setUp(gl, c.render);
        SkinnedMeshRenderer& skinned = scene.skinned;
        const Material& m = c.material;
        skinned.setMaterial(m);
        gl.step();
        const auto a = gl.capture();
        skinned.gameObject().setActive(false);
        GameObject* rigidObject = &scene.rigid;
        rigidObject->setActive(true);
        auto* rigid = rigidObject->getComponent<MeshRenderer>();
        // The renderer gets its own copy of the mesh, with the same vertices but no joints or
        // weights applied.
        rigid->setMesh(std::make_shared<Mesh>(*skinned.model()->mesh));
        rigid->setMaterial(m);
        gl.step();
        const auto b = gl.capture();
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        int worst = 0;
        // Takes the largest difference over all channels of all pixels, so one wrong pixel is
        // enough to fail; an average would hide it.
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
        EXPECT_LE(worst, 2);
        // The bar is there to compare: its middle differs from the frame without it.
        skinned.gameObject().setActive(false);
        rigidObject->setActive(false);
        // With both bars off this is the bare background. Without this third frame, two pictures
        // that both lack the bar would match perfectly and pass.
        gl.step();
        const auto empty = gl.capture();
        const Pixel middle = pixelOf(gl, {0, 1, -0.2f});
        int change = 0;
        for (int k = 0; k < 3; ++k)
            change += std::abs(int(a.at(middle.x, middle.y)[k]) - int(empty.at(middle.x, middle.y)[k]));
        EXPECT_GT(change, 30);
    }
}
