/*
 * Checks three aids that keep text readable: a smallest pixel size, an outline and a backing. The
 * tests load the same one-line hint and then change the canvas or the text in code. Size is read
 * from the shaped text, while outline and backing are found in the draw list by comparing it with
 * a plain draw made first. That comparison relies on drawing order: the added vertices come before
 * those of the text.
 */
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

const char* kHint = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "t", "name": "Hint", "components": [
      {"type": "RectTransform", "sizeDelta": [1200, 60]},
      {"type": "Text", "text": "W/S gas", "fontSize": 22, "wrap": false}]}]}]})";

}  // namespace

TEST(TextLegibility, SmallTextsKeepTheCanvasMinimumOnEveryScreen) {
    struct Case {
        int width, height;
        float minimum;
        float expectedPixels;
    };
    // The scale is the smaller of width / 1920 and height / 1080, so 3840 x 2160 doubles 22 to 44.
    // Sizes end up as whole pixels: 22 x 0.5625 = 12.375 is drawn at 12 unless the minimum lifts
    // it to 16.
    const Case cases[] = {
        {1920, 1080, 16, 22},  // at full scale the font size decides
        {1080, 2400, 16, 16},  // portrait phone: 22 x 0.5625 would be 12 px
        {1080, 2400, 0, 12},   // a canvas that asks for no minimum
        {3840, 2160, 16, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", minimum " << c.minimum);
        UiTestScene s;
        s.display.width = c.width;
        s.display.height = c.height;
        s.load(kHint);
        s.ctx.object("Canvas")->getComponent<Canvas>()->minTextPixels = c.minimum;
        auto* text = s.ctx.object("Hint")->getComponent<Text>();
        // Drawn first, then the canvas's factor is read and handed to shaped() with the widget's
        // width of 1200.
        s.draw();
        const float scale = s.ctx.object("Canvas")->getComponent<Canvas>()->scaleFactor();
        EXPECT_FLOAT_EQ(text->shaped(s.ui, scale, 1200).fontSize, c.expectedPixels);
    }
}

TEST(TextLegibility, OutlineRingsEveryGlyphUnderTheText) {
    UiTestScene s;
    s.load(kHint);
    auto* text = s.ctx.object("Hint")->getComponent<Text>();
    text->color = {1, 1, 1, 0.5f};
    const std::size_t plain = s.draw().vertices.size();
    // With no vertices at all, the check for nine times as many would pass on 0 == 0.
    ASSERT_GT(plain, 0u);

    text->outlineColor = {0, 0, 0, 0.8f};
    text->outlineWidth = 3;
    const UiDrawList& list = s.draw();
    ASSERT_EQ(list.vertices.size(), plain * 9) << "eight ring copies and the text";
    // The ring is drawn first, so the text lies on top; it fades with the text.
    const UiVertex& first = list.vertices.front();
    // The outline's alpha is multiplied by the text's: 0.8 x 0.5 = 0.4.
    EXPECT_EQ(first.color, Color(0, 0, 0, 0.4f));
    EXPECT_EQ(list.vertices.back().color, Color(1, 1, 1, 0.5f));
    // The copies sit the outline's width off the text, each way.
    float textLeft = 1e9f, ringLeft = 1e9f;
    // The first plain * 8 vertices are the eight copies; the remaining ones are the text itself.
    for (std::size_t i = 0; i < plain * 8; ++i) ringLeft = std::min(ringLeft, list.vertices[i].position.x);
    for (std::size_t i = plain * 8; i < list.vertices.size(); ++i)
        textLeft = std::min(textLeft, list.vertices[i].position.x);
    EXPECT_NEAR(textLeft - ringLeft, 3, 1e-3);
}

TEST(TextLegibility, BackingFitsTheLinesDrawnWithRoundEnds) {
    UiTestScene s;
    s.load(kHint);
    auto* text = s.ctx.object("Hint")->getComponent<Text>();
    const std::size_t plain = s.draw().vertices.size();
    // Seeded beyond any real coordinate, so the first vertex replaces each bound.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const UiVertex& v : s.draw().vertices) {
        left = std::min(left, v.position.x), right = std::max(right, v.position.x);
        top = std::min(top, v.position.y), bottom = std::max(bottom, v.position.y);
    }
    text->backingColor = {0, 0, 0, 0.5f};
    text->backingPadding = 10;
    const UiDrawList& list = s.draw();
    ASSERT_EQ(list.batches.size(), 2u) << "the backing first, then the glyphs over it";
    EXPECT_EQ(list.batches[0].image, s.ui.sprites().get("builtin:circle").get());
    float bLeft = 1e9f, bRight = -1e9f, bTop = 1e9f, bBottom = -1e9f;
    // The glyphs are the last plain vertices, so those before them belong to the backing.
    for (std::size_t i = 0; i < list.vertices.size() - plain; ++i) {
        const Vec2 p = list.vertices[i].position;
        bLeft = std::min(bLeft, p.x), bRight = std::max(bRight, p.x);
        bTop = std::min(bTop, p.y), bBottom = std::max(bBottom, p.y);
    }
    // Around the glyphs, hugging the line (not the 1200-unit rectangle), centred on it.
    EXPECT_LT(bLeft, left);
    EXPECT_GT(bRight, right);
    EXPECT_LE(bTop, top);
    EXPECT_GE(bBottom, bottom);
    // Padding of 10 on each side takes 20 of the 80; the rest is room for the round ends. A
    // backing as wide as the widget would measure 1200 and fail.
    EXPECT_LT(bRight - bLeft, right - left + 80);
    EXPECT_NEAR((bLeft + bRight) / 2, (left + right) / 2, 2);
}
