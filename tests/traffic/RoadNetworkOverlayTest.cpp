#include "platform/overlay/DeveloperOverlay.h"
#include "platform/overlay/WorldCanvas.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/GlTestRuntime.h"
#include "traffic/RoadFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using json = nlohmann::json;

namespace {

// Whether any pixel within 3 of (x, y) is mostly blue.
bool blueNear(const GlTestRuntime::Pixels& p, int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const std::uint8_t* c = p.at(px, py);
            if (c[2] > 200 && c[0] < 80 && c[1] < 80) return true;
        }
    return false;
}

} // namespace

TEST(RoadNetworkOverlay, F4ViewDrawsTheNetworkOverTheFrame) {
    GlTestRuntime gl(320, 180);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
    RoadFixture f;
    f.player({0, 0, 0})
        .junction("J", {-20, 0, 0}, {{"way1", "#E_1"}, {"way1Mode", 1}})
        .path("E", {{-15, 0, 0}, {0, 0, 0}, {15, 0, 0}}, "J", "", {{"pathColor", {0, 0, 1, 1}}})
        .object({{"id", "view"}, {"name", "RoadNetworkView"}, {"components", json::array({{{"type", "RoadNetworkView"}}})}})
        .object({{"id", "ground"},
                 {"name", "Ground"},
                 {"scale", {10, 1, 10}},
                 {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "Plane"},
                                              {"material", {{"color", {0.5, 0.5, 0.5}}}}}})}})
        .object({{"id", "cam"},
                 {"name", "Cam"},
                 {"tag", "MainCamera"},
                 {"position", {0, 40, 0}},
                 {"rotation", {90, 0, 0}},
                 {"components", json::array({{{"type", "Camera"}}})}});
    json scene = f.linked();
    gl.loadJson(scene);
    auto* overlay = gl.runtime().system<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
    overlay->setShown(true);

    // Halfway between waypoints 2 and 3, where the path's line runs.
    const Camera& camera = *Camera::main(gl.runtime().scene());
    WorldCanvas probe = WorldCanvas::forCamera(camera, {320, 180});
    probe.point({7.5f, 0, 0}, Color::white());
    ASSERT_EQ(probe.points().size(), 1u);
    const int x = static_cast<int>(probe.points()[0].at.x), y = static_cast<int>(probe.points()[0].at.y);

    gl.step(2);
    EXPECT_FALSE(blueNear(gl.capture(), x, y)) << "world views start hidden";
    overlay->setWorldViewsShown(true);
    gl.step(2);
    EXPECT_TRUE(blueNear(gl.capture(), x, y));
    if (const char* dir = std::getenv("VANTREL_TRAFFIC_SHOTS"))
        gl.render().saveScreenshot(std::string(dir) + "/road-network-overlay.png");
}
