/*
 * Checks what the road network view draws by counting recorded lines, points and labels, so no
 * image is needed. The scene is loaded and stepped, then the static draw call fills a canvas made
 * for the scene's camera, without a view component in the scene. Since items are told apart by
 * exact colour, each kind in the scene has to keep a colour of its own. A second drawing after
 * some seconds shows that the exit markers follow the lights.
 */
#include "platform/overlay/WorldCanvas.h"
#include "platform/render/Camera.h"
#include "support/SceneTestContext.h"
#include "traffic/RoadFixture.h"
#include "traffic/RoadNetworkView.h"

#include <gtest/gtest.h>

#include <algorithm>

using json = nlohmann::json;

namespace {

// A camera 60 m above the origin looking straight down at a lit junction with two exits, a path
// between them, and a level volume.
json viewScene() {
    // Exits 1 and 2 are the two ends of the same path, with different modes and different phases,
    // so their markers and labels can be told apart. The wall shares the volume's layer but is no
    // trigger.
    RoadFixture f;
    f.player({0, 0, 0})
        .junction("J", {0, 0, 0},
                  {{"TCActive", true},
                   {"ways", 2},
                   {"way1", "#E_1"},
                   {"way2", "#E_3"},
                   {"way1Mode", 1},
                   {"way2Mode", 0},
                   {"trafficNumbers", {1, 2, 0}},
                   {"TrafficTime", 5}})
        .path("E", {{5, 0, 0}, {15, 0, 0}, {5, 0, 10}}, "J", "J", {{"pathColor", {0, 0, 1, 1}}})
        .object({{"id", "cam"},
                 {"name", "Cam"},
                 {"tag", "MainCamera"},
                 {"position", {0, 60, 0}},
                 {"rotation", {90, 0, 0}},
                 {"components", json::array({{{"type", "Camera"}, {"farClipPlane", 500}}})}})
        .object({{"id", "park"},
                 {"name", "ParkingSpot"},
                 {"layer", "Volume"},
                 {"position", {-10, 0, -10}},
                 {"components",
                  json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2, 6}}}})}})
        .object({{"id", "wall"},
                 {"name", "SolidOnVolumeLayer"},
                 {"layer", "Volume"},
                 {"components", json::array({{{"type", "BoxCollider"}}})}});
    json scene = f.linked();
    // Added after linking because the fixture writes objects only. Both colliders name the layer
    // Volume, so the list must hold it.
    scene["layers"] = json::array({"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
                                   "Player", "Wall", "Ground", "Node", "Vehicle", "Human", "Volume"});
    return scene;
}

// The colour must match in every component, so a line of a slightly different shade is not
// counted.
int linesOf(const WorldCanvas& c, const Color& colour) {
    return static_cast<int>(std::count_if(c.lines().begin(), c.lines().end(),
                                          [&](const WorldCanvas::Line& l) { return l.color == colour; }));
}

int pointsOf(const WorldCanvas& c, const Color& colour) {
    return static_cast<int>(std::count_if(c.points().begin(), c.points().end(),
                                          [&](const WorldCanvas::Point& p) { return p.color == colour; }));
}

}  // namespace

TEST(RoadNetworkView, DrawsPathsLightStatesJunctionExitsAndVolumes) {
    SceneTestContext ctx;
    ctx.loadJson(viewScene());
    ctx.step();
    const Camera& camera = *ctx.find<Camera>();
    WorldCanvas canvas = WorldCanvas::forCamera(camera, {1280, 720});
    RoadNetworkView::draw(ctx.scene(), canvas);

    const Color blue{0, 0, 1, 1};
    // Three waypoints give two segments. The links from the path's ends to junction J add no line
    // in this colour.
    EXPECT_EQ(linesOf(canvas, blue), 2) << "waypoint 1 to 2 and 2 to 3, in the path's colour";
    EXPECT_EQ(pointsOf(canvas, blue), 3) << "each waypoint in its nodeColor";
    const Color go = RoadNetworkView::trafficColor(TrafficMode::Go);
    const Color stop = RoadNetworkView::trafficColor(TrafficMode::Stop);
    EXPECT_EQ(pointsOf(canvas, go), 1) << "exit 1 has phase 1's green";
    EXPECT_EQ(pointsOf(canvas, stop), 1) << "exit 2 is stopped";
    std::vector<std::string> labels;
    for (const auto& l : canvas.labels()) labels.push_back(l.text);
    // The order matters here: way1Mode 1 gives TwoWay for the first exit, and way2Mode 0 gives
    // OneWay for the second.
    EXPECT_EQ(labels, (std::vector<std::string>{"TwoWay", "OneWay"}));
    // The parking volume is a box of twelve edges; a solid collider on the layer is no volume.
    const Color volume{1.0f, 0.2f, 0.9f, 1.0f};
    // Four edges below, four above and four upright make 12. If the solid wall were drawn as well,
    // the count would be 24.
    EXPECT_EQ(linesOf(canvas, volume), 12);

    // The states follow the lights: after the green and into the yellow, both exits show yellow.
    ctx.stepSeconds(5.5f);
    // The first step and the 5.5 seconds together pass the TrafficTime of 5, so the green of phase
    // 1 has ended. The camera has not moved, and the light states are read afresh by the second
    // draw call.
    WorldCanvas later = WorldCanvas::forCamera(camera, {1280, 720});
    RoadNetworkView::draw(ctx.scene(), later);
    EXPECT_EQ(pointsOf(later, RoadNetworkView::trafficColor(TrafficMode::Wait)), 2);
}
