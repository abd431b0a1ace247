// Which of a street's many lamps each draw takes.
#include "platform/render/RenderSystem.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr float kRange = 12;

// 500 lamps along both kerbs of a 2 km street, a camera in the middle looking up it, a box near it,
// a box 400 m on and a row of 300 boxes drawn as one batch.
nlohmann::json street() {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back(
        {{"id", "cam"}, {"name", "Cam"}, {"position", {0, 2, 0}}, {"components", {{{"type", "Camera"}}}}});
    for (int i = 0; i < 500; ++i)
        objects.push_back({{"id", "lamp" + std::to_string(i)},
                           {"name", "Lamp"},
                           {"position", {i % 2 ? 6 : -6, 5, (i / 2 - 125) * 8}},
                           {"components", {{{"type", "Light"}, {"range", kRange}}}}});
    auto box = [](const std::string& id, const nlohmann::json& position, const char* color) {
        return nlohmann::json{
            {"id", id},
            {"name", id},
            {"position", position},
            {"scale", {4, 4, 4}},
            {"components", {{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", {{"color", color}}}}}}};
    };
    objects.push_back(box("near", {0, 0, 10}, "#ff0000"));
    objects.push_back(box("far", {0, 0, 400}, "#00ff00"));
    for (int i = 0; i < 300; ++i)
        objects.push_back(box("row" + std::to_string(i), {14, 0, i * 3}, "#0000ff"));
    return {{"objects", objects}};
}

bool reaches(const LightData& l, const Bounds& b) {
    const Vec3 d = glm::clamp(l.position, b.min(), b.max()) - l.position;
    return glm::dot(d, d) < l.range * l.range;
}

}  // namespace

TEST(LightChoice, EachDrawTakesOnlyTheLampsThatReachItNearestTheCameraFirst) {
    SceneTestContext ctx;
    ctx.loadJson(street());
    const RenderFrame& frame = ctx.runtime().system<RenderSystem>()->prepare(1280, 720);
    ASSERT_EQ(frame.views.size(), 1u);
    // Lamps whose light cannot reach the view (behind the camera) are not taken at all.
    for (const LightData& l : frame.lights) EXPECT_GT(l.position.z, -kRange - 1);
    EXPECT_LE(frame.lights.size(), 256u);

    std::map<std::string, std::set<float>> lampsOf;  // batch: the z of the lamps it takes
    for (const DrawBatch& b : frame.views[0].batches) {
        ASSERT_LE(b.lightCount, 16u);
        Vec3 lo(1e9f), hi(-1e9f);
        for (std::uint32_t k = 0; k < b.instanceCount; ++k) {
            const Bounds box = b.mesh->bounds().transformed(frame.instances[b.firstInstance + k]);
            lo = glm::min(lo, box.min());
            hi = glm::max(hi, box.max());
        }
        const std::string name = b.instanceCount > 1 ? "row" : hi.z < 100 ? "near" : "far";
        float lastDistance = -1;
        for (std::uint32_t i = 0; i < b.lightCount; ++i) {
            const LightData& l = frame.lights[frame.batchLights[b.firstLight + i]];
            EXPECT_TRUE(reaches(l, Bounds::fromMinMax(lo, hi))) << name;
            const float distance = glm::length(l.position - Vec3(0, 2, 0));
            EXPECT_GE(distance, lastDistance) << name << ": nearest the camera first";
            lastDistance = distance;
            lampsOf[name].insert(l.position.z);
        }
    }
    // The near box (z 8..12) is lit by the lamps at z 0, 8, 16 on both kerbs, the far one by those
    // around z 400, and the long row by the 16 lamps nearest the camera that reach it.
    EXPECT_EQ(lampsOf["near"], (std::set<float>{0, 8, 16}));
    EXPECT_EQ(lampsOf["far"], (std::set<float>{392, 400, 408}));
    // (the part of the row in view starts some metres ahead; only the kerb at x = 6 reaches it).
    ASSERT_EQ(lampsOf["row"].size(), 16u);
    const float firstZ = *lampsOf["row"].begin();
    EXPECT_LE(firstZ, 16);
    for (float z = firstZ; z < firstZ + 16 * 8; z += 8) EXPECT_EQ(lampsOf["row"].count(z), 1u) << z;
}

TEST(LightChoice, StreetLampsShineOnlyAsMuchAsTheNightLightsAreOn) {
    SceneTestContext ctx;
    ctx.loadJson(R"({"objects": [
        {"id": "cam", "name": "Cam", "position": [0, 2, 0], "components": [{"type": "Camera"}]},
        {"id": "lamp", "name": "Lamp", "position": [0, 5, 8],
         "components": [{"type": "Light", "intensity": 2, "nightOnly": true}]},
        {"id": "brake", "name": "Brake", "position": [1, 1, 8], "components": [{"type": "Light"}]}]})");
    RenderSystem& render = *ctx.runtime().system<RenderSystem>();
    auto intensities = [&] {
        std::vector<float> out;
        for (const LightData& l : render.prepare(640, 360).lights) out.push_back(l.intensity);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(intensities(), std::vector<float>{1.0f});  // by day only the ordinary light
    render.settings().nightLights = 0.5f;
    EXPECT_EQ(intensities(), (std::vector<float>{1.0f, 1.0f}));
    render.settings().nightLights = 1.0f;
    EXPECT_EQ(intensities(), (std::vector<float>{1.0f, 2.0f}));
}
