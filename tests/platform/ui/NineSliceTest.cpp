/*
 * Checks how a sprite with borders is cut into nine cells, first as plain numbers and then as
 * drawn. One test feeds rectangles and borders to nineSlice() and compares the four cut lines it
 * returns on each axis. The other loads a scene with one image, draws it and reads the cut lines
 * back from the vertex positions, so the arithmetic and the mesh are checked apart.
 */
#include "platform/ui/Image.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <set>

TEST(NineSlice, BordersKeepTheirSizeOrShrinkTogetherWhenTheyDoNotFit) {
    struct Case {
        const char* what;
        UiRect rect;
        Vec4 border;  // left, bottom, right, top
        NineSlice expected;
    };
    // Each expected value lists the four x lines, then the four y lines. Borders too long for one
    // side scale on both axes: 64 + 64 on a height of 100 gives a factor of 100 / 128, so each
    // becomes 50; 40 + 40 on a width of 60 gives 0.75, so each becomes 30.
    const Case cases[] = {
        {"fits", {{0, 0}, {400, 100}}, Vec4(30), {{0, 30, 370, 400}, {0, 30, 70, 100}}},
        {"uneven sides", {{10, 20}, {200, 100}}, {10, 20, 30, 40}, {{10, 20, 180, 210}, {20, 40, 80, 120}}},
        {"pill: too tall, shrunk to half the height",
         {{0, 0}, {400, 100}},
         Vec4(64),
         {{0, 50, 350, 400}, {0, 50, 50, 100}}},
        {"too wide: both axes shrink by the same factor",
         {{0, 0}, {60, 200}},
         Vec4(40),
         {{0, 30, 30, 60}, {0, 30, 170, 200}}},
        {"negative borders count as none", {{0, 0}, {10, 10}}, Vec4(-5), {{0, 0, 10, 10}, {0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const NineSlice s = nineSlice(c.rect, c.border);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(s.x[i], c.expected.x[i]) << "x line " << i;
            EXPECT_FLOAT_EQ(s.y[i], c.expected.y[i]) << "y line " << i;
        }
    }
}

TEST(NineSlice, SlicedSpritesKeepRoundCornersAtAnyAspect) {
    // Pills of two lengths and a rounded panel, each alone in the middle of a 1920 x 1080 screen.
    struct Case {
        const char* sprite;
        float width, height, pixelsPerUnit;
        float corner;  // expected corner size, screen pixels
    };
    const Case cases[] = {
        {"builtin:circle", 600, 120, 0.5f, 60},  // corners as big as they can be: round ends
        {"builtin:circle", 200, 120, 0.5f, 60},
        {"builtin:rounded", 500, 300, 2, 26},
        {"builtin:rounded", 120, 500, 2, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprite << " " << c.width << " x " << c.height);
        UiTestScene s;
        nlohmann::json layout = nlohmann::json::parse(R"({"objects": [
          {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"id": "pill", "name": "Pill", "components": [{"type": "RectTransform"},
              {"type": "Image", "imageType": "Sliced"}]}]}]})");
        // This refers into layout, so the edits below change the scene that is dumped. Index 0 is
        // the RectTransform and 1 the Image, in the order of the JSON.
        auto& widget = layout["objects"][0]["children"][0]["components"];
        widget[0]["sizeDelta"] = {c.width, c.height};
        widget[1]["sprite"] = c.sprite;
        widget[1]["pixelsPerUnit"] = c.pixelsPerUnit;
        s.load(layout.dump());
        const UiDrawList& list = s.draw();
        ASSERT_EQ(list.batches.size(), 1u);
        // Sets drop repeats, so cells that share a line must agree exactly or an extra value
        // appears. The expected coordinates are whole numbers, which allows the exact comparison.
        std::set<float> xs, ys;
        for (const UiVertex& v : list.vertices) {
            xs.insert(v.position.x);
            ys.insert(v.position.y);
        }
        const float left = 960 - c.width / 2, top = 540 - c.height / 2;
        const std::set<float> wantX{left, left + c.corner, left + c.width - c.corner, left + c.width};
        // A pill 120 high with corners of 60 gives 480, 540, 540 and 600: its middle row has no
        // height and the set holds three values.
        const std::set<float> wantY{top, top + c.corner, top + c.height - c.corner, top + c.height};
        EXPECT_EQ(xs, wantX);
        EXPECT_EQ(ys, wantY);
        // The corner cell at the top left shows the sprite's own corner, unstretched.
        const UiVertex* topLeft = nullptr;
        for (const UiVertex& v : list.vertices)
            if (v.position == Vec2(left, top)) topLeft = &v;
        ASSERT_NE(topLeft, nullptr);
        EXPECT_EQ(topLeft->uv, Vec2(0, 0));
    }
}
