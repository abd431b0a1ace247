#include "platform/overlay/WorldCanvas.h"
#include "platform/render/Camera.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// A camera at the origin looking along +z, 90 degrees high, over a 200 x 100 screen.
class WorldCanvasDrawing : public ::testing::Test {
protected:
    WorldCanvasDrawing() {
        ctx.loadJson(R"({"objects": [{"id": "cam", "components": [
            {"type": "Camera", "fieldOfView": 90, "nearClipPlane": 1, "farClipPlane": 100}]}]})");
        camera = ctx.find<Camera>();
    }
    WorldCanvas canvas() const { return WorldCanvas::forCamera(*camera, {200, 100}); }

    SceneTestContext ctx;
    Camera* camera = nullptr;
};

const Color kRed{1, 0, 0, 1};

}  // namespace

TEST_F(WorldCanvasDrawing, ProjectsWithYDownFromTheTopLeft) {
    WorldCanvas c = canvas();
    c.point({0, 0, 10}, kRed);
    c.point({0, 10, 10}, kRed);  // the top edge at 45 degrees up
    c.point({10, 0, 10}, kRed);  // the right edge: 45 degrees out on a 2:1 screen is a quarter in
    ASSERT_EQ(c.points().size(), 3u);
    EXPECT_NEAR(c.points()[0].at.x, 100, 1e-3);
    EXPECT_NEAR(c.points()[0].at.y, 50, 1e-3);
    EXPECT_NEAR(c.points()[1].at.y, 0, 1e-3);
    EXPECT_NEAR(c.points()[2].at.x, 150, 1e-3);
}

TEST_F(WorldCanvasDrawing, DropsWhatIsBehindAndCutsLinesAtTheNearPlane) {
    WorldCanvas c = canvas();
    c.point({0, 0, -5}, kRed);
    c.point({0, 0, 150}, kRed);  // beyond the far plane
    c.label({0, 0, -5}, kRed, "behind");
    c.line({0, 1, -5}, {0, 1, -10}, kRed);
    EXPECT_TRUE(c.points().empty());
    EXPECT_TRUE(c.labels().empty());
    EXPECT_TRUE(c.lines().empty());
    // From behind the camera to 2 m ahead, 1 m up: the visible part starts at the near plane, 45
    // degrees up (the top edge), and stays on the screen's upper half instead of folding over.
    c.line({0, 1, -5}, {0, 1, 2}, kRed);
    ASSERT_EQ(c.lines().size(), 1u);
    const WorldCanvas::Line& l = c.lines()[0];
    EXPECT_NEAR(l.a.y, 0, 1e-2);
    EXPECT_NEAR(l.b.y, 25, 1e-2);
    EXPECT_NEAR(l.a.x, 100, 1e-3);
}

TEST_F(WorldCanvasDrawing, BoxesHaveTwelveEdgesAndCirclesTheirSegments) {
    WorldCanvas c = canvas();
    c.wireBox(Mat4(1), {0, 0, 20}, {2, 2, 2}, kRed);
    EXPECT_EQ(c.lines().size(), 12u);
    c.wireCircle({0, -2, 20}, 3, kRed, 1.0f, 8);
    EXPECT_EQ(c.lines().size(), 20u);
}

TEST_F(WorldCanvasDrawing, ThereIsNoCanvasWithoutTheOverlaysWorldViews) {
    // Headless runs have no overlay at all.
    EXPECT_FALSE(WorldCanvas::begin(ctx.runtime()));
}
