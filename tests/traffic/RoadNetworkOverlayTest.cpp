/*
 * Renders a small road network offscreen and checks by pixel colour that the developer overlay
 * draws it only once world views are switched on. A camera looks straight down on a grey ground,
 * and a separate canvas projects two known world points to the pixels to inspect. The same pixels
 * are captured with the views hidden and then shown, so the difference comes from the switch. It
 * needs a GL context and is skipped where there is none.
 */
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

// Whether any pixel within 3 of (x, y) is mostly blue (the path) or, with `magenta`, magenta (a volume).
bool colourNear(const GlTestRuntime::Pixels& p, int x, int y, bool magenta = false) {
    // Searches a 7 by 7 block, which leaves room for rounding and for thin lines.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int px = x + dx, py = y + dy;
            // A point near the border has part of its block outside the image, and those pixels
            // must not be read.
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            const std::uint8_t* c = p.at(px, py);
            // Low green is required in both cases, so grey or white pixels fail however bright
            // their blue is. Red then separates the two: above 200 for magenta, below 80 for blue.
            if (c[2] > 200 && c[1] < 110 && (magenta ? c[0] > 200 : c[0] < 80)) return true;
        }
    return false;
}

}  // namespace

TEST(RoadNetworkOverlay, F4ViewDrawsTheNetworkOverTheFrame) {
    GlTestRuntime gl(480, 270);
    if (!gl.available()) GTEST_SKIP() << "no offscreen GL 3.3 context on this machine: " << gl.why();
    RoadFixture f;
    f.player({0, 0, 0})
        .junction("J", {-20, 0, 0},
                  {{"way1", "#E_1"},
                   {"way1Mode", 1},
                   {"TCActive", true},
                   {"trafficNumbers", {1, 0, 0}},
                   {"TrafficTime", 10}})
        .light("L", "E_1", {-15, 0, 4})
        .object({{"id", "volume"},
                 {"name", "NoTouch"},
                 {"layer", "Volume"},
                 {"position", {5, 0, 8}},
                 {"components",
                  json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {6, 2, 4}}}})}})
        .path("E", {{-15, 0, 0}, {0, 0, 0}, {15, 0, 0}}, "J", "", {{"pathColor", {0, 0, 1, 1}}})
        .object({{"id", "view"},
                 {"name", "RoadNetworkView"},
                 {"components", json::array({{{"type", "RoadNetworkView"}}})}})
        .object({{"id", "ground"},
                 {"name", "Ground"},
                 {"scale", {10, 1, 10}},
                 {"components", json::array({{{"type", "MeshRenderer"},
                                              {"mesh", "Plane"},
                                              {"material", {{"color", {0.5, 0.5, 0.5}}}}}})}})
        .object({{"id", "cam"},
                 {"name", "Cam"},
                 {"tag", "MainCamera"},
                 {"position", {0, 40, 0}},
                 {"rotation", {90, 0, 0}},
                 {"components", json::array({{{"type", "Camera"}}})}});
    json scene = f.linked();
    // The fixture writes objects only, so the layer names are added after linking. The NoTouch
    // object refers to its layer by the name Volume, which therefore has to be in this list.
    scene["layers"] = json::array({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                                   "Player", "Wall", "Ground", "Node", "Vehicle", "Human", "Volume"});
    gl.loadJson(scene);
    auto* overlay = gl.runtime().system<DeveloperOverlay>();
    ASSERT_NE(overlay, nullptr);
    // Showing the overlay and showing its world views are separate switches. Only the first is set
    // here, so the first capture must still be without the network.
    overlay->setShown(true);

    // Halfway between waypoints 2 and 3, where the path's line runs.
    const Camera& camera = *Camera::main(gl.runtime().scene());
    // Used only to turn world points into pixels. Its size must equal the runtime's 480 by 270, or
    // the positions would not fit the captures.
    WorldCanvas probe = WorldCanvas::forCamera(camera, {480, 270});
    probe.point({7.5f, 0, 0}, Color::white());
    // The box is centred at (5, 0, 8) with size (6, 2, 4), so its top is at y = 1 and its near
    // side at z = 8 - 2 = 6.
    probe.point({5, 1, 6}, Color::white());  // the middle of the volume's near top edge
    // at() reads the points by index, so both must have been kept by the canvas.
    ASSERT_EQ(probe.points().size(), 2u);
    const auto at = [&](int i) {
        const Vec2 p = probe.points()[static_cast<std::size_t>(i)].at;
        return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
    };
    const auto [pathX, pathY] = at(0);
    const auto [volumeX, volumeY] = at(1);

    gl.step(2);
    GlTestRuntime::Pixels hidden = gl.capture();
    EXPECT_FALSE(colourNear(hidden, pathX, pathY)) << "world views start hidden";
    EXPECT_FALSE(colourNear(hidden, volumeX, volumeY, true));
    overlay->setWorldViewsShown(true);
    gl.step(2);
    GlTestRuntime::Pixels shown = gl.capture();
    EXPECT_TRUE(colourNear(shown, pathX, pathY));
    EXPECT_TRUE(colourNear(shown, volumeX, volumeY, true));
    // With this variable set to a directory, the last frame is also saved there for viewing; the
    // outcome of the test does not depend on it.
    if (const char* dir = std::getenv("VANTREL_TRAFFIC_SHOTS"))
        gl.render().saveScreenshot(std::string(dir) + "/road-network-overlay.png");
}
