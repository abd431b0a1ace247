// The light a frame is drawn with, as the sky gives it (no pixels drawn).
#include "platform/render/RenderSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

Color scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, 1}; }

}  // namespace

TEST(SkyLight, TheDaySkyLeavesTheScenesSunAndFogExactlyAsTheyAre) {
    // The defaults, the city's render section and a scene without any.
    const char* sections[] = {
        R"({})",
        R"({"ambient": [0.4, 0.42, 0.48], "sun": {"rotation": [42, -35, 0], "color": [1.0, 0.95, 0.86],
            "intensity": 1.05}, "fog": {"enabled": true, "color": [0.7, 0.76, 0.84], "start": 140, "end": 720},
            "sky": {"kind": "Day", "zenith": [0.26, 0.5, 0.86]}})",
        R"({"sun": {"intensity": 0.3}, "sky": {"kind": "Day"}, "wetness": 0})"};
    for (const char* section : sections) {
        SCOPED_TRACE(section);
        SceneTestContext ctx;
        ctx.loadJson(std::string(R"({"objects": [], "render": )") + section + "}");
        const RenderSettings& s = ctx.runtime().system<RenderSystem>()->settings();
        const RenderSettings::Light light = s.light();
        // Bit for bit what the renderer drew before skies had a light of their own.
        EXPECT_EQ(light.sun, scaled(s.sun.color, s.sun.intensity));
        EXPECT_EQ(light.fog, (Color{s.fog.color.r, s.fog.color.g, s.fog.color.b, 1}));
        EXPECT_EQ(s.wetness, 0);
        EXPECT_EQ(s.nightLights, 0);
    }
}

TEST(SkyLight, TheNightSkyTurnsTheSunIntoMoonlightAndDarkensTheFog) {
    SceneTestContext ctx;
    ctx.loadJson(
        std::string(R"({"objects": [], "render": {"sun": {"color": [1.0, 0.95, 0.86], "intensity": 1.05},
        "fog": {"enabled": true, "color": [0.7, 0.76, 0.84]}}})"));
    RenderSettings& s = ctx.runtime().system<RenderSystem>()->settings();
    const RenderSettings::Light day = s.light();
    // What the gameplay screen does when night is chosen: the sky alone switches the light.
    s.sky = SkyMaterial::night();
    const RenderSettings::Light night = s.light();
    EXPECT_LT(night.sun.r, day.sun.r * 0.2f) << "street lamps, not the moon, light the streets";
    EXPECT_GT(night.sun.r, day.sun.r * 0.05f) << "moonlight still shows shapes";
    EXPECT_GT(night.sun.b / night.sun.r, day.sun.b / day.sun.r) << "moonlight is cooler than sunlight";
    // The fog fades into the night horizon rather than glowing pale in the dark.
    const Color& horizon = s.sky.horizon;
    EXPECT_NEAR(night.fog.r, horizon.r, 0.03f);
    EXPECT_NEAR(night.fog.g, horizon.g, 0.03f);
    EXPECT_NEAR(night.fog.b, horizon.b, 0.03f);

    s.sky = SkyMaterial::day();
    EXPECT_EQ(s.light().sun, day.sun);
    EXPECT_EQ(s.light().fog, day.fog);
}

TEST(SkyLight, SceneDataNamingTheNightKindGetsItsLightAndMayTintItOtherwise) {
    SceneTestContext ctx;
    ctx.loadJson(
        std::string(R"({"objects": [], "render": {"sky": {"kind": "Night", "fogTint": [0.2, 0.2, 0.2]}}})"));
    const SkyMaterial& sky = ctx.runtime().system<RenderSystem>()->settings().sky;
    EXPECT_EQ(sky.sunTint, SkyMaterial::night().sunTint);
    EXPECT_EQ(sky.fogTint, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(SkyMaterial::day().sunTint, Color::white());
    EXPECT_EQ(SkyMaterial::day().fogTint, Color::white());
}
