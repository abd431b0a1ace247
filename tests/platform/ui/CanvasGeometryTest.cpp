/*
 * These tests load small JSON scenes and check the resulting screen geometry, draw lists and
 * pointer hits. Each builds its own scene, changes the display or a component, then draws again
 * and reads the batches, whose indices pick triangles out of a shared vertex list. Two coordinate
 * systems meet here: RectTransform corners have y up, while the draw list has y down. Unless a
 * test sets the display, it is 1920 by 1080, where one canvas unit is one pixel and the centre is
 * (960, 540).
 */
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A corner badge (top right, 200 × 100), a full-canvas backdrop, and a 400-unit square in the middle.
const char* kLayout = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "backdrop", "name": "Backdrop", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}]},
    {"id": "badge", "name": "Badge", "components": [
      {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "anchoredPosition": [-20, -20], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "builtin:rounded"}]},
    {"id": "dial", "name": "Dial", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 400]},
      {"type": "Image", "sprite": "builtin:circle", "imageType": "Filled", "fillMethod": "Radial360"}]}
  ]}
]})";

// Sums half the absolute cross product of each index triple, so winding doesn't matter.
// Overlapping triangles would count twice, which is how a faulty fill shows up. A plain 400 by 400
// quad gives 80000 + 80000 = 160000.
float polygonArea(const UiDrawList& list, std::size_t batch) {
    const UiBatch& b = list.batches.at(batch);
    float area = 0;
    for (std::uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; i += 3) {
        const Vec2 a = list.vertices[list.indices[i]].position;
        const Vec2 p = list.vertices[list.indices[i + 1]].position;
        const Vec2 q = list.vertices[list.indices[i + 2]].position;
        area += std::fabs((p.x - a.x) * (q.y - a.y) - (q.x - a.x) * (p.y - a.y)) * 0.5f;
    }
    return area;
}

}  // namespace

TEST(CanvasGeometry, ScalesUniformlyIntoTheSafeArea) {
    struct Case {
        int width, height;
        Display::Insets safe;
        float scale;
    };
    // The scale is the smaller of safe width / 1920 and safe height / 1080. For 2400 by 1080 with
    // insets 90 and 60 that is min(2250 / 1920, 1) = 1; for 1440 by 1080 with 40 and 20 it is
    // min(0.75, 1020 / 1080) = 0.75.
    const Case cases[] = {
        {1920, 1080, {}, 1.0f},
        {1280, 720, {}, 2.0f / 3.0f},
        {2400, 1080, {90, 0, 60, 0}, 1.0f},   // wide phone with a notch at the left
        {1440, 1080, {0, 40, 0, 20}, 0.75f},  // 4:3 with status bars: width decides
        {3840, 2160, {}, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        UiTestScene s;
        s.display.width = c.width;
        s.display.height = c.height;
        s.display.safeArea = c.safe;
        s.load(kLayout);
        // Top is measured with y up, so its inset comes off the height. At 1440 by 1080 the safe
        // corner is (1440, 1040), and the badge's margin of 20 units becomes 15 pixels, which puts
        // its corner at (1425, 1025).
        const float safeRight = static_cast<float>(c.width) - c.safe.right;
        const float safeTop = static_cast<float>(c.height) - c.safe.top;

        // The badge keeps its 2:1 shape and its margin, scaled, from the safe area's corner.
        const auto corners = s.ctx.object("Badge")->getComponent<RectTransform>()->getWorldCorners();
        EXPECT_NEAR(corners[2].x, safeRight - 20 * c.scale, 1e-3f);
        EXPECT_NEAR(corners[2].y, safeTop - 20 * c.scale, 1e-3f);
        EXPECT_NEAR(corners[2].x - corners[0].x, 200 * c.scale, 1e-3f);
        EXPECT_NEAR(corners[2].y - corners[0].y, 100 * c.scale, 1e-3f);

        // The backdrop covers exactly the safe area; the draw list has y down.
        const UiDrawList& list = s.draw();
        // Backdrop, badge and dial use different images, so each gets its own batch, in child
        // order with the backdrop first.
        ASSERT_GE(list.batches.size(), 3u);
        // The box starts inside out, so the first vertex replaces both bounds.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        const UiBatch& back = list.batches[0];
        for (std::uint32_t i = back.firstIndex; i < back.firstIndex + back.indexCount; ++i) {
            lo = glm::min(lo, list.vertices[list.indices[i]].position);
            hi = glm::max(hi, list.vertices[list.indices[i]].position);
        }
        EXPECT_NEAR(lo.x, c.safe.left, 1e-3f);
        EXPECT_NEAR(lo.y, c.safe.top, 1e-3f);
        EXPECT_NEAR(hi.x, safeRight, 1e-3f);
        EXPECT_NEAR(hi.y, static_cast<float>(c.height) - c.safe.bottom, 1e-3f);
    }
}

// Drawing, pressing, releasing and hit testing are all tried, because each has to cope with a
// canvas that has no area.
TEST(CanvasGeometry, ZeroSizeWindowDrawsNothingAndDoesNotCrash) {
    UiTestScene s;
    s.display.width = 0;
    s.display.height = 0;
    s.load(kLayout);
    EXPECT_TRUE(s.draw().batches.empty());
    s.down(0, {0, 0});
    s.up(0, {0, 0});
    EXPECT_EQ(s.ui.raycast({0, 0}), nullptr);
}

TEST(CanvasGeometry, RadialFillCoversItsShareOfTheRectangle) {
    UiTestScene s;
    s.load(kLayout);
    auto* dial = s.ctx.object("Dial")->getComponent<Image>();
    const float full = 400 * 400;
    // On a square, sweeps that end on a multiple of 45 degrees cover exactly their share.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.0f}) {
        // For 0.125 the radial sweep is 45 degrees: a triangle from the centre with legs of 200
        // and 200, so 20000 of 160000. The straight fills must give the same share, and direction
        // must not change the area.
        for (FillMethod method : {FillMethod::Radial360, FillMethod::Horizontal, FillMethod::Vertical}) {
            for (bool clockwise : {true, false}) {
                SCOPED_TRACE(std::to_string(amount) + " method " + std::to_string(static_cast<int>(method)) +
                             (clockwise ? " cw" : " ccw"));
                dial->fillMethod = method;
                dial->fillAmount = amount;
                dial->fillClockwise = clockwise;
                // Batch 2 is the dial, drawn after the backdrop and the badge.
                EXPECT_NEAR(polygonArea(s.draw(), 2) / full, amount, 1e-4f);
            }
        }
    }
    // A quarter from the bottom, clockwise, is the lower left quadrant (y down in the list).
    dial->fillMethod = FillMethod::Radial360;
    dial->fillAmount = 0.25f;
    dial->fillClockwise = true;
    const UiDrawList& list = s.draw();
    const UiBatch& b = list.batches[2];
    for (std::uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
        const Vec2 p = list.vertices[list.indices[i]].position;
        // The quadrant is bounded by the canvas centre; the extra 0.001 allows for float rounding.
        EXPECT_LE(p.x, 960.001f);
        EXPECT_GE(p.y, 539.999f);
    }
    // Radial180 from the bottom edge's middle: half the sweep is the left half.
    dial->fillMethod = FillMethod::Radial180;
    dial->fillAmount = 0.5f;
    EXPECT_NEAR(polygonArea(s.draw(), 2) / full, 0.5f, 1e-4f);
    dial->fillMethod = FillMethod::Radial90;
    // A full Radial90 sweep is only 90 degrees, yet it has to cover the whole square, because it
    // turns around a corner and not the centre.
    dial->fillAmount = 1.0f;
    EXPECT_NEAR(polygonArea(s.draw(), 2) / full, 1.0f, 1e-4f);
    dial->fillAmount = 0.0f;
    // The two batches left are the backdrop and the badge, so an empty fill adds no batch at all.
    EXPECT_EQ(s.draw().batches.size(), 2u) << "nothing drawn at zero";
}

TEST(CanvasGeometry, RotationTurnsTheWidgetCounterClockwise) {
    UiTestScene s;
    s.load(kLayout);
    auto* badge = s.ctx.object("Badge")->getComponent<RectTransform>();
    // Corners come bottom left, top left, top right, bottom right, in screen pixels with y up.
    const auto flat = badge->getWorldCorners();
    // The top right corner is (1920 - 20, 1080 - 20) = (1900, 1060); taking off the size of 200 by
    // 100 gives (1700, 960).
    EXPECT_EQ(flat[0], Vec2(1700, 960));
    EXPECT_EQ(flat[1], Vec2(1700, 1060));
    EXPECT_EQ(flat[2], Vec2(1900, 1060));
    EXPECT_EQ(flat[3], Vec2(1900, 960));
    // Moving the pivot also shifts the badge, as its anchored position now places the middle
    // instead of the corner. The checks below therefore compare corners with each other and not
    // with fixed positions.
    badge->pivot = {0.5f, 0.5f};
    badge->setLocalAngle(90);
    EXPECT_NEAR(badge->localAngle(), 90, 1e-3f);
    const auto c = badge->getWorldCorners();
    // Turned a quarter: the 200-wide side now runs up the screen.
    EXPECT_NEAR(std::fabs(c[3].y - c[0].y), 200, 1e-3f);
    EXPECT_NEAR(c[3].x - c[0].x, 0, 1e-3f);
    EXPECT_GT(c[3].y, c[0].y) << "the bottom right corner went up: counter-clockwise";
    EXPECT_TRUE(badge->containsScreenPoint((c[0] + c[2]) * 0.5f));
}

TEST(CanvasGeometry, TextDrawsGlyphsFromTheAtlas) {
    UiTestScene s;
    s.load(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "t", "name": "Title", "components": [
          {"type": "RectTransform", "sizeDelta": [800, 100]},
          {"type": "Text", "text": "Hello العربية", "fontSize": 40, "alignment": "MiddleLeft"}]}]}]})");
    const UiDrawList& list = s.draw();
    ASSERT_EQ(list.batches.size(), 1u);
    // Compares addresses: the batch must use the atlas's own image.
    EXPECT_EQ(list.batches[0].image, &s.ui.atlas().image());
    EXPECT_EQ(list.batches[0].indexCount % 6, 0u);
    // There are 12 letters, and the space needs no quad. The lower bound of 9 leaves room for
    // letters that merge when shaped.
    EXPECT_GE(list.batches[0].indexCount / 6, 9u) << "one quad per visible glyph";
    float left = 1e9f;
    for (const UiVertex& v : list.vertices) left = std::min(left, v.position.x);
    // The rectangle is 800 wide around x = 960, so it starts at 560. The tolerance covers the
    // small gap between a glyph's origin and its ink.
    EXPECT_NEAR(left, 960 - 400, 6) << "left aligned in its rectangle";

    // Text set from code and hidden by deactivating its object.
    auto* text = s.ctx.object("Title")->getComponent<Text>();
    text->setText("");
    EXPECT_TRUE(s.draw().batches.empty());
    // Visible text is put back first, so the empty draw that follows can only come from the
    // inactive object.
    text->setText("x");
    s.ctx.object("Title")->setActive(false);
    EXPECT_TRUE(s.draw().batches.empty());
}

TEST(CanvasGeometry, MissingSpriteDrawsAPlaceholderWithAnErrorLine) {
    UiTestScene s;
    // Has to exist before the scene loads, so that the error is caught whether it is logged while
    // loading or while drawing.
    LogCapture log;
    s.load(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "i", "name": "Icon", "components": [
          {"type": "RectTransform"}, {"type": "Image", "sprite": "sprites/none.png"}]}]}]})");
    const UiDrawList& list = s.draw();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].image, s.ui.sprites().placeholder().get());
    EXPECT_TRUE(log.contains("sprites/none.png"));
}

TEST(CanvasGeometry, TextsWithoutALanguageFollowTheUiLanguage) {
    UiTestScene s;
    s.load(R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "a", "name": "Plain", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "直"}]},
        {"id": "b", "name": "Korean", "components": [
          {"type": "RectTransform"}, {"type": "Text", "text": "直", "language": "Korean"}]}]}]})");
    auto* plain = s.ctx.object("Plain")->getComponent<Text>();
    auto* korean = s.ctx.object("Korean")->getComponent<Text>();
    // The arguments are the same on each call, so a different family can only come from the
    // language. The name is returned by value and stays valid after the text is shaped again.
    const auto family = [&s](Text* t) {
        return t->shaped(s.ui, 1, 100).lines.at(0).glyphs.at(0).face->family();
    };
    s.ui.setLanguage("Japanese");
    EXPECT_EQ(family(plain), "Noto Sans CJK JP");
    s.ui.setLanguage("Chinese");
    EXPECT_EQ(family(plain), "Noto Sans CJK SC") << "shaped again when the language changes";
    // Checked after both changes: a language set on the text itself wins over the UI language.
    EXPECT_EQ(family(korean), "Noto Sans CJK KR");
}

TEST(CanvasGeometry, HigherSortingOrderDrawsOnTopAndTakesPointersFirst) {
    UiTestScene s;
    // The canvas with the higher order comes first in the scene, so drawing in plain load order
    // would fail the checks.
    s.load(R"({"objects": [
      {"id": "top", "name": "TopCanvas", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
        {"id": "a", "name": "Front", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 0, 0, 1]}]}]},
      {"id": "low", "name": "LowCanvas", "components": [{"type": "Canvas"}], "children": [
        {"id": "b", "name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 0, 1, 1]}]}]}]})");
    const UiDrawList& list = s.draw();
    ASSERT_EQ(list.batches.size(), 1u);  // both plain colour: one batch, back to front
    EXPECT_EQ(list.vertices.front().color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(list.vertices.back().color, (Color{1, 0, 0, 1}));
    // Both images are centred and overlap at (960, 540), so the order alone decides which is hit.
    EXPECT_EQ(&s.ui.raycast({960, 540})->gameObject(), s.ctx.object("Front"));

    s.ctx.object("TopCanvas")->setActive(false);
    // One quad of four vertices is left: an inactive canvas gives up both its drawing and its
    // pointer hits.
    EXPECT_EQ(s.draw().vertices.size(), 4u);
    EXPECT_EQ(&s.ui.raycast({960, 540})->gameObject(), s.ctx.object("Back"));
    s.ctx.scene().destroy(s.ctx.object("LowCanvas"));
    // A step runs between destroying the canvas and drawing. The other canvas is still inactive,
    // so the list must end up empty.
    s.ctx.step();
    EXPECT_TRUE(s.draw().vertices.empty());
}
