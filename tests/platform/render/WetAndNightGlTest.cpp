// Drawn pixels of the night light, wet surfaces and streaked particles.
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/GlTestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

#define REQUIRE_GL(gl) \
    if (!(gl).available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << (gl).why()

constexpr int kSize = 200;

// A white floor 40 m across seen from 2 m up, looking along +z, with a lamp 6 m up 20 m ahead, a
// moon or sun and fog: every term of the lit shader takes part.
nlohmann::json litStreet(const nlohmann::json& floorMaterial, float wetness, const nlohmann::json& sky) {
    return {{"render",
             {{"ambient", {0.3, 0.3, 0.3}},
              {"sun", {{"rotation", {60, 30, 0}}, {"intensity", 0.5}}},
              {"fog", {{"enabled", true}, {"start", 10}, {"end", 60}}},
              {"sky", sky},
              {"wetness", wetness}}},
            {"objects",
             {{{"id", "cam"},
               {"name", "Cam"},
               {"position", {0, 2, -10}},
               {"rotation", {12, 0, 0}},
               {"components", {{{"type", "Camera"}, {"fieldOfView", 60}}}}},
              {{"id", "floor"},
               {"name", "Floor"},
               {"scale", {4, 1, 4}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "Plane"}, {"material", floorMaterial}}}}},
              {{"id", "lamp"},
               {"name", "Lamp"},
               {"position", {0, 6, 10}},
               {"components", {{{"type", "Light"}, {"intensity", 4}, {"range", 20}}}}}}}};
}

// The red channel of the floor at a world point (x, 0, z).
int floorAt(GlTestRuntime& gl, const GlTestRuntime::Pixels& p, float x, float z) {
    const Vec3 s = Camera::main(gl.runtime().scene())->worldToScreenPoint({x, 0, z}, {kSize, kSize});
    return p.at(static_cast<int>(s.x), kSize - 1 - static_cast<int>(s.y))[0];
}

GlTestRuntime::Pixels draw(GlTestRuntime& gl, const nlohmann::json& scene) {
    gl.loadJson(scene);
    gl.step();
    return gl.capture();
}

}  // namespace

TEST(WetGl, DrySettingsDrawTheSamePixelsWhetherOrNotASurfaceIsWettable) {
    GlTestRuntime gl(kSize, kSize);
    REQUIRE_GL(gl);
    const nlohmann::json daySky = {{"kind", "Day"}};
    const auto plain = draw(gl, litStreet({{"color", {0.8, 0.8, 0.8}}}, 0, daySky));
    ASSERT_EQ(plain.width, kSize);
    // Marked but dry, and wet but not marked: not one channel of one pixel differs.
    EXPECT_TRUE(plain.rgba ==
                draw(gl, litStreet({{"color", {0.8, 0.8, 0.8}}, {"wettable", true}}, 0, daySky)).rgba);
    EXPECT_TRUE(plain.rgba == draw(gl, litStreet({{"color", {0.8, 0.8, 0.8}}}, 1, daySky)).rgba);
}

TEST(WetGl, AWetSurfaceIsDarkerButMirrorsTheLampsThatShineInIt) {
    GlTestRuntime gl(kSize, kSize);
    REQUIRE_GL(gl);
    // A black horizon, so that only the lamp is mirrored.
    const nlohmann::json sky = {{"kind", "Night"}, {"horizon", {0, 0, 0}}};
    const nlohmann::json wettable = {{"color", {0.8, 0.8, 0.8}}, {"wettable", true}};
    const auto dry = draw(gl, litStreet(wettable, 0, sky));
    const auto wet = draw(gl, litStreet(wettable, 1, sky));
    ASSERT_EQ(wet.width, kSize);
    // The lamp's mirror image: eye 2 m and lamp 6 m up, 20 m apart, meet the floor at a quarter.
    const int dryMirror = floorAt(gl, dry, 0, -5), wetMirror = floorAt(gl, wet, 0, -5);
    EXPECT_GT(wetMirror, dryMirror + 60) << "dry " << dryMirror;
    // Its streak runs towards the eye and stays narrow sideways.
    EXPECT_GT(floorAt(gl, wet, 0, -6.5f), floorAt(gl, dry, 0, -6.5f) + 30);
    EXPECT_LT(floorAt(gl, wet, 2.5f, -5), floorAt(gl, dry, 2.5f, -5));
    // Away from it the soaked floor is darker than the dry one.
    for (const Vec2& at : {Vec2(6, -3), Vec2(-6, -3), Vec2(-4, 2)}) {
        SCOPED_TRACE(testing::Message() << "floor at " << at.x << ", " << at.y);
        EXPECT_LT(floorAt(gl, wet, at.x, at.y), floorAt(gl, dry, at.x, at.y) - 10);
    }
}

TEST(NightGl, TheNightSkyDimsTheSunToCoolMoonlight) {
    GlTestRuntime gl(kSize, kSize);
    REQUIRE_GL(gl);
    // A white floor seen from above under a sun straight overhead, no ambient light.
    gl.loadJson(nlohmann::json::parse(R"({"render": {"ambient": [0, 0, 0], "sun": {"rotation": [90, 0, 0],
        "intensity": 0.8, "color": [1, 1, 1]}},
        "objects": [
        {"id": "cam", "name": "Cam", "position": [0, 14, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera"}]},
        {"id": "floor", "name": "Floor", "scale": [3, 1, 3], "components": [{"type": "MeshRenderer", "mesh": "Plane"}]}]})"));
    gl.step();
    auto colourAtCentre = [](const GlTestRuntime::Pixels& p) {
        const std::uint8_t* c = p.at(kSize / 2, kSize / 2);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    const auto day = colourAtCentre(gl.capture());
    EXPECT_NEAR(day[0], 204, 2);
    EXPECT_NEAR(day[2], 204, 2);

    gl.render().settings().sky = SkyMaterial::night();
    const auto night = colourAtCentre(gl.capture());
    const Color tint = SkyMaterial::night().sunTint;
    EXPECT_NEAR(night[0], 204 * tint.r, 2);
    EXPECT_NEAR(night[1], 204 * tint.g, 2);
    EXPECT_NEAR(night[2], 204 * tint.b, 2);
    EXPECT_GT(night[2], night[0]);
}

TEST(ParticleGl, StreaksAreDrawnAlongTheirMotionAndNeverBreakUpIntoDots) {
    GlTestRuntime gl(kSize, kSize);
    REQUIRE_GL(gl);
    // One particle 10 m ahead of a camera over black, falling at 10 m/s (slanted for the thin case).
    auto scene = [](const char* mode, float width, const Vec3& direction) {
        return nlohmann::json{{"objects",
                               {{{"id", "cam"},
                                 {"name", "Cam"},
                                 {"components",
                                  {{{"type", "Camera"},
                                    {"fieldOfView", 60},
                                    {"clearToSky", false},
                                    {"backgroundColor", {0, 0, 0}}}}}},
                                {{"id", "drop"},
                                 {"name", "Drop"},
                                 {"position", {0, 0, 10}},
                                 {"components",
                                  {{{"type", "ParticleSystem"},
                                    {"shape", "Box"},
                                    {"boxSize", {0, 0, 0}},
                                    {"direction", {direction.x, direction.y, direction.z}},
                                    {"spreadAngle", 0},
                                    {"startSpeed", 10},
                                    {"gravity", {0, 0, 0}},
                                    {"startLifetime", 100},
                                    {"emissionRate", 1000},
                                    {"maxParticles", 1},
                                    {"renderMode", mode},
                                    {"lengthScale", 0.2},
                                    {"startSize", width},
                                    {"startColor", {1, 1, 1, 1}}}}}}}}};
    };
    // The rows and columns of lit pixels.
    struct Extent {
        int rows = 0, columns = 0;
        std::vector<int> brightestInRow = std::vector<int>(kSize, 0);
    };
    auto extent = [](const GlTestRuntime::Pixels& p) {
        Extent e;
        std::vector<bool> column(kSize, false);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int v = p.at(x, y)[0];
                e.brightestInRow[static_cast<std::size_t>(y)] =
                    std::max(e.brightestInRow[static_cast<std::size_t>(y)], v);
                if (v > 20) column[static_cast<std::size_t>(x)] = true;
            }
        e.rows = static_cast<int>(
            std::count_if(e.brightestInRow.begin(), e.brightestInRow.end(), [](int v) { return v > 20; }));
        e.columns = static_cast<int>(std::count(column.begin(), column.end(), true));
        return e;
    };
    // 10 m away the view is 11.5 m high: a 2 m streak spans some 35 rows, a 0.1 m puff two or three.
    const Extent streak = extent(draw(gl, scene("Stretched", 0.1f, {0, -1, 0})));
    EXPECT_GT(streak.rows, 20);
    EXPECT_LE(streak.columns, 6);
    const Extent puff = extent(draw(gl, scene("Billboard", 0.1f, {0, -1, 0})));
    EXPECT_GE(puff.rows, 1);
    EXPECT_LE(puff.rows, 5);

    // A slanted streak a fifth of a pixel wide is widened: every row along it is lit, fainter.
    const Extent thin = extent(draw(gl, scene("Stretched", 0.012f, {0.3f, -1, 0})));
    for (int y = kSize / 2 - 10; y <= kSize / 2 + 10; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        EXPECT_GT(thin.brightestInRow[static_cast<std::size_t>(y)], 3);
        EXPECT_LT(thin.brightestInRow[static_cast<std::size_t>(y)], 128);
    }
}
