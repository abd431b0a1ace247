// Drawn pixels of the sun's shadows, the night glow and opaque vertex colours.
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShadowFit.h"
#include "support/GlTestRuntime.h"

#include <gtest/gtest.h>

namespace {

#define REQUIRE_GL(gl) \
    if (!(gl).available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << (gl).why()

constexpr int kWidth = 200, kHeight = 200;

// A white floor seen from straight above, a sun 45 degrees high shining towards +z and a box on
// the floor whose material the case chooses.
nlohmann::json boxOnFloor(const nlohmann::json& boxMaterial, bool shadows) {
    return {{"render",
             {{"ambient", {0.2, 0.2, 0.2}},
              {"sun", {{"rotation", {45, 0, 0}}, {"intensity", 0.8}, {"color", {1, 1, 1}}}},
              {"shadows", {{"enabled", shadows}, {"distance", 60}, {"resolution", 1024}}}}},
            {"objects",
             {{{"id", "cam"},
               {"name", "Cam"},
               {"position", {0, 14, 0}},
               {"rotation", {90, 0, 0}},
               {"components", {{{"type", "Camera"}, {"fieldOfView", 60}}}}},
              {{"id", "floor"},
               {"name", "Floor"},
               {"scale", {3, 1, 3}},
               {"components",
                {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", {{"color", {1, 1, 1}}}}}}}},
              {{"id", "box"},
               {"name", "Box"},
               {"position", {0, 1, 0}},
               {"scale", {2, 2, 2}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", boxMaterial}}}}}}}};
}

// The red channel of the floor at a world point (x, 0, z).
int floorAt(GlTestRuntime& gl, const GlTestRuntime::Pixels& p, float x, float z) {
    const Vec3 s = Camera::main(gl.runtime().scene())->worldToScreenPoint({x, 0, z}, {kWidth, kHeight});
    return p.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y))[0];
}

}  // namespace

TEST(ShadowGl, AnOpaqueBoxShadowsTheFloorOnItsFarSideFromTheSun) {
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    // Without shadows the floor is as bright on every side of the box.
    gl.loadJson(boxOnFloor({{"color", {0.5, 0.5, 0.5}}}, false));
    gl.step();
    auto plain = gl.capture();
    ASSERT_EQ(plain.width, kWidth);
    const int open = floorAt(gl, plain, 0, -2.5f);
    EXPECT_NEAR(floorAt(gl, plain, 0, 2.5f), open, 2);

    gl.loadJson(boxOnFloor({{"color", {0.5, 0.5, 0.5}}}, true));
    gl.step();
    auto shadowed = gl.capture();
    // The sun is 45 degrees high: the 2 m box throws a 2 m shadow towards +z, as wide as the box.
    const int inShadow = floorAt(gl, shadowed, 0, 2.2f);
    EXPECT_LT(inShadow, open / 2) << "open floor " << open;
    EXPECT_NEAR(inShadow, 51, 8);  // the ambient alone: 0.2
    // Beside and before it the floor is as lit as without shadows: no acne.
    for (const Vec2& lit :
         {Vec2(0, -2.5f), Vec2(-2.5f, 2), Vec2(2.5f, 2), Vec2(0, 4), Vec2(-6, -6), Vec2(6, 6)}) {
        SCOPED_TRACE(testing::Message() << "floor at " << lit.x << ", " << lit.y);
        EXPECT_NEAR(floorAt(gl, shadowed, lit.x, lit.y), floorAt(gl, plain, lit.x, lit.y), 2);
    }
    // The edge across z = 3 is soft: it fades over more than the one texel a plain lookup would blend.
    const Camera& cam = *Camera::main(gl.runtime().scene());
    const float texel = ShadowFit::around(cam.viewMatrix(), cam.projectionMatrix(1),
                                          gl.render().settings().sun.direction(), 60, 1024, 60)
                            .texelSize;
    constexpr float kStep = 0.01f;
    int between = 0;
    for (float z = 2.0f; z < 4.0f; z += kStep) {
        const int v = floorAt(gl, shadowed, 0, z);
        between += v > inShadow + 15 && v < open - 15;
    }
    EXPECT_GT(between * kStep, 1.5f * texel) << "texel " << texel << " m";
    EXPECT_LT(between * kStep, 6 * texel) << "texel " << texel << " m";
}

TEST(ShadowGl, TransparentThingsAndThoseToldNotToCastNoShadow) {
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    const std::pair<nlohmann::json, bool> cases[] = {{{{"color", {0.5, 0.5, 0.5, 0.4}}}, true},
                                                     {{{"color", {0.5, 0.5, 0.5}}}, false}};
    for (const auto& [material, casts] : cases) {
        SCOPED_TRACE(material.dump() + (casts ? "" : " castShadows false"));
        nlohmann::json scene = boxOnFloor(material, true);
        scene["objects"][2]["components"][0]["castShadows"] = casts;
        gl.loadJson(scene);
        gl.step();
        auto p = gl.capture();
        ASSERT_EQ(p.width, kWidth);
        EXPECT_NEAR(floorAt(gl, p, 0, 2.5f), floorAt(gl, p, 0, -2.5f), 2);
    }
}

TEST(NightGl, NightEmissiveGlowsOnlyAsFarAsTheNightLightsAreOn) {
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    // Two black panels giving off white light, one of them only at night; no light falls on them.
    gl.loadJson(nlohmann::json::parse(R"({"render": {"ambient": [0, 0, 0], "sun": {"intensity": 0}},
        "objects": [
        {"id": "cam", "name": "Cam", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"id": "window", "name": "Window", "position": [-3, 0, 0], "scale": [0.5, 1, 0.5],
         "components": [{"type": "MeshRenderer", "mesh": "Plane",
             "material": {"color": [0, 0, 0], "emissive": [1, 1, 1], "nightEmissive": true}}]},
        {"id": "sign", "name": "Sign", "position": [3, 0, 0], "scale": [0.5, 1, 0.5],
         "components": [{"type": "MeshRenderer", "mesh": "Plane",
             "material": {"color": [0, 0, 0], "emissive": [1, 1, 1]}}]}]})"));
    gl.step();
    auto brightness = [&gl](const GlTestRuntime::Pixels& p, float x) { return floorAt(gl, p, x, 0); };
    auto day = gl.capture();
    ASSERT_EQ(day.width, kWidth);
    EXPECT_LT(brightness(day, -3), 5);
    EXPECT_GT(brightness(day, 3), 250);

    gl.render().settings().nightLights = 1;
    auto night = gl.capture();
    EXPECT_GT(brightness(night, -3), 250);
    EXPECT_GT(brightness(night, 3), 250);

    gl.render().settings().nightLights = 0.5f;
    EXPECT_NEAR(brightness(gl.capture(), -3), 128, 3);
}

TEST(RenderGl, VertexColoursMultiplyAnOpaqueMaterialWithoutBlending) {
    GlTestRuntime gl(kWidth, kHeight);
    REQUIRE_GL(gl);
    gl.loadJson(nlohmann::json::parse(R"({"render": {"ambient": [1, 1, 1], "sun": {"intensity": 0}},
        "objects": [
        {"id": "cam", "name": "Cam", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"id": "quads", "name": "Quads", "components": [{"type": "MeshRenderer",
             "material": {"color": [1, 1, 0.5], "vertexColor": true}}]}]})"));
    // Two quads in one mesh: red on the left, green on the right, both with zero alpha.
    auto mesh = std::make_shared<Mesh>("facades");
    std::vector<Vec3> v;
    std::vector<Color> c;
    std::vector<std::uint32_t> t;
    for (int q = 0; q < 2; ++q) {
        const float x0 = q == 0 ? -4.0f : 1.0f;
        const auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {{x0, 0, -2}, {x0 + 3, 0, -2}, {x0 + 3, 0, 2}, {x0, 0, 2}});
        const Color colour = q == 0 ? Color{1, 0, 0, 0} : Color{0, 1, 0, 0};
        c.insert(c.end(), 4, colour);
        t.insert(t.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->setVertices(v);
    mesh->setColors(c);
    mesh->setTriangles(t);
    mesh->recalculateNormals();
    gl.runtime().scene().find("Quads")->getComponent<MeshRenderer>()->setMesh(mesh);
    gl.step();
    auto p = gl.capture();
    ASSERT_EQ(p.width, kWidth);
    auto at = [&](float x) {
        const Vec3 s = Camera::main(gl.runtime().scene())->worldToScreenPoint({x, 0, 0}, {kWidth, kHeight});
        return p.at(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
    };
    EXPECT_EQ((std::array<int, 3>{at(-2.5f)[0], at(-2.5f)[1], at(-2.5f)[2]}),
              (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ((std::array<int, 3>{at(2.5f)[0], at(2.5f)[1], at(2.5f)[2]}), (std::array<int, 3>{0, 255, 0}));
}
