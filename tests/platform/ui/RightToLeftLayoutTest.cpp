// Layout that holds in every language: a mirrored canvas in a right-to-left language, texts that
// shrink to fit their widget, and the scripts that break lines their own way.
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestScene.h"

#include <gtest/gtest.h>

namespace {

// A panel at the left of a 1920 x 1080 canvas (screen 1920 x 1080, one pixel per unit) holding an
// icon at its left, a label to its right and an arrow at the far left that keeps its place.
const char* kPanel = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "mirrorRightToLeft": MIRROR}], "children": [
    {"id": "panel", "name": "Panel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
       "anchoredPosition": [100, 0], "sizeDelta": [600, 200]}], "children": [
      {"id": "icon", "name": "Icon", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
         "anchoredPosition": [20, 0], "sizeDelta": [100, 100]}]},
      {"id": "label", "name": "Label", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
         "anchoredPosition": [60, 0], "sizeDelta": [-140, 0]},
        {"type": "Text", "text": "Play", "alignment": "MiddleLeft", "wrap": false}]}]},
    {"id": "arrow", "name": "Arrow", "components": [
      {"type": "RectTransform", "keepDirection": true, "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
       "anchoredPosition": [50, 0], "sizeDelta": [40, 40]}]}]}]})";

// kPanel is not valid JSON until MIRROR is replaced by a bare true or false. The search is
// case-sensitive, so it passes over the start of mirrorRightToLeft; 6 is the placeholder's length.
// Each call edits a fresh copy.
std::string panel(bool mirror) {
    std::string s = kPanel;
    s.replace(s.find("MIRROR"), 6, mirror ? "true" : "false");
    return s;
}

// Corner 0 lies on the left side and corner 2, diagonally opposite, on the right. That holds for
// widgets that are not turned, such as those in this scene.
float screenLeft(UiTestScene& s, const char* name) {
    return s.ctx.object(name)->getComponent<RectTransform>()->getWorldCorners()[0].x;
}
float screenRight(UiTestScene& s, const char* name) {
    return s.ctx.object(name)->getComponent<RectTransform>()->getWorldCorners()[2].x;
}

// The left end of the first line drawn, in screen pixels: the smallest x of the text's quads.
float firstGlyphX(UiTestScene& s) {
    // Draws anew, so changes of language or text since the last draw are seen. The label is the
    // only widget of the panel scene with something to draw, and its rectangle spans y 440 to 640,
    // inside the band kept below.
    const UiDrawList& list = s.draw();
    // Stays at 1e9 when no vertex falls in the band, which makes the callers' comparisons fail
    // instead of passing by chance.
    float x = 1e9f;
    for (const UiVertex& v : list.vertices)
        if (v.position.y > 400 && v.position.y < 700) x = std::min(x, v.position.x);
    return x;
}

}  // namespace

TEST(RightToLeftLayout, AMirroredCanvasSwapsPlacesAndAlignmentInArabicOnly) {
    // The last field is the expected outcome. Mirroring takes both a right-to-left language and a
    // canvas that asks for it: Arabic on a plain canvas stays as designed, and so does Klingon on
    // a mirroring one.
    struct Case {
        const char* language;
        bool canvasMirrors;
        bool mirrored;
    } cases[] = {{"English", true, false},
                 {"Arabic", true, true},
                 {"Arabic", false, false},
                 {"Klingon", true, false},
                 {"Japanese", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.canvasMirrors ? ", mirroring canvas" : ", plain canvas"));
        UiTestScene s;
        s.display.width = 1920;
        s.display.height = 1080;
        // The language is set before loading here; other tests below change it on a loaded scene,
        // so both orders are covered.
        s.ui.setLanguage(c.language);
        s.load(panel(c.canvasMirrors));
        if (!c.mirrored) {
            // The panel starts 100 from the left edge and the icon 20 inside it, hence 120. The
            // label is 600 - 140 = 460 wide with its centre 60 right of the panel's, so it spans
            // 230 to 690.
            EXPECT_NEAR(screenLeft(s, "Panel"), 100, 0.5f);
            EXPECT_NEAR(screenLeft(s, "Icon"), 120, 0.5f);
            EXPECT_LT(screenLeft(s, "Icon"), screenLeft(s, "Label"));
        } else {
            // The panel stands at the right edge, the icon at the panel's right, the label before it.
            EXPECT_NEAR(screenRight(s, "Panel"), 1820, 0.5f);
            // The same distances taken from the right: 1920 - 100 = 1820, then 1820 - 20 = 1800.
            // The icon now spans 1700 to 1800 and the label ends at 1690, which keeps the gap of
            // 10 between them.
            EXPECT_NEAR(screenRight(s, "Icon"), 1800, 0.5f);
            EXPECT_GT(screenLeft(s, "Icon"), screenRight(s, "Label") - 1);
        }
        EXPECT_EQ(s.ctx.object("Label")->getComponent<RectTransform>()->mirrored(), c.mirrored);
        // The arrow points at the world: it keeps its place in every language.
        EXPECT_NEAR(screenLeft(s, "Arrow") + 20, 50, 0.5f);
        // keepDirection wins over the canvas setting. The 20 added above is half the arrow's
        // width, so it is the arrow's centre that is compared with its designed position of 50.
        EXPECT_FALSE(s.ctx.object("Arrow")->getComponent<RectTransform>()->mirrored());
    }
}

TEST(RightToLeftLayout, ALeftAlignedLabelIsDrawnAtTheRightOfItsWidgetWhenMirrored) {
    UiTestScene s;
    s.display.width = 1920;
    s.display.height = 1080;
    s.load(panel(true));
    Text* label = s.ctx.object("Label")->getComponent<Text>();
    // Measured before the language changes, since mirroring moves both the glyphs and the label.
    const float english = firstGlyphX(s);
    const float labelLeft = screenLeft(s, "Label");
    EXPECT_NEAR(english, labelLeft, 30) << "left aligned at the label's left";
    s.ui.setLanguage("Arabic");
    label->text = "العب";
    const float arabic = firstGlyphX(s);
    // Shaped at scale 1 in the label's width of 460. The leftmost glyph plus the shaped width
    // gives the right end of the line, which should be near 1690.
    const float width = label->shaped(s.ui, 1, 460).width();
    EXPECT_NEAR(arabic + width, screenRight(s, "Label"), 30) << "drawn against the label's right";
}

TEST(RightToLeftLayout, AMirroredTextReadsRightToLeftSoItsChevronPointsTheOtherWay) {
    UiTestScene s;
    s.load(panel(true));
    Text* label = s.ctx.object("Label")->getComponent<Text>();
    label->text = "›";
    // The chevron's glyph in English, kept to show below that Arabic picks another one.
    const unsigned plain = label->shaped(s.ui, 1, 460).lines.at(0).glyphs.at(0).glyph;
    s.ui.setLanguage("Arabic");
    // Held as a copy, so it does not depend on the shaped text when the label is shaped again.
    const ShapedGlyph mirrored = label->shaped(s.ui, 1, 460).lines.at(0).glyphs.at(0);
    EXPECT_TRUE(mirrored.rightToLeft);
    TextStyle ltr;
    ltr.language = "Arabic";
    // The reference chevron gets the label's language and size. Glyph numbers mean something only
    // within one font, so both must be shaped alike to be compared.
    ltr.fontSize = mirrored.face ? label->shaped(s.ui, 1, 460).fontSize : 32;
    EXPECT_EQ(mirrored.glyph, s.ui.shaper().shape("‹", ltr).lines.at(0).glyphs.at(0).glyph);
    EXPECT_NE(mirrored.glyph, plain);
    // A mixed line starts at the right with its first word.
    label->text = "Esc متابعة";
    const ShapedLine& line = label->shaped(s.ui, 1, 460).lines.at(0);
    // Glyphs are stored from left to right as drawn, so back() is the rightmost. Clusters 0 to 2
    // are the letters of "Esc"; an Arabic letter at that end would have cluster 4 or more.
    EXPECT_LE(line.glyphs.back().cluster, 2u) << "\"Esc\" stands at the right end";
}

TEST(RightToLeftLayout, AChevronImageFlipsWhereTheLayoutIsMirroredAndAKeptArrowDoesNot) {
    // Both images ask to flip and only keepDirection sets them apart, so a difference in their u
    // comes from that flag.
    const char* scene = R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "mirrorRightToLeft": true}], "children": [
        {"id": "a", "name": "Chevron", "components": [
          {"type": "RectTransform", "anchoredPosition": [-300, 0]},
          {"type": "Image", "sprite": "builtin:white", "flipWhenMirrored": true}]},
        {"id": "b", "name": "Arrow", "components": [
          {"type": "RectTransform", "keepDirection": true, "anchoredPosition": [300, 0]},
          {"type": "Image", "sprite": "builtin:white", "flipWhenMirrored": true}]}]}]})";
    for (const char* language : {"English", "Arabic"}) {
        SCOPED_TRACE(language);
        UiTestScene s;
        s.display.width = 1920;
        s.display.height = 1080;
        s.ui.setLanguage(language);
        s.load(scene);
        // Each quad's left edge carries u = 0 unless it is flipped.
        std::vector<float> leftU;
        const UiDrawList& list = s.draw();
        // Four vertices make a quad. The order of its corners is not assumed: the leftmost is
        // searched for, and as both left corners share one u, it does not matter which of them is
        // found.
        for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4) {
            const UiVertex* q = &list.vertices[i];
            const UiVertex* left = q;
            for (int k = 1; k < 4; ++k)
                if (q[k].position.x < left->position.x) left = &q[k];
            leftU.push_back(left->uv.x);
        }
        // Quads come in scene order, the chevron first. Position would be no guide, as mirroring
        // moves the chevron.
        ASSERT_EQ(leftU.size(), 2u);
        const bool arabic = std::string(language) == "Arabic";
        EXPECT_FLOAT_EQ(leftU[0], arabic ? 1.0f : 0.0f) << "the chevron";
        EXPECT_FLOAT_EQ(leftU[1], 0.0f) << "the arrow keeps its direction";
    }
}

TEST(TextFit, ALongTextShrinksToItsWidgetButNotBelowTheLowerBound) {
    // minTextPixels 0 keeps the canvas's own minimum out of the way, so only the fitting decides
    // the size.
    const char* scene = R"({"objects": [
      {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas", "minTextPixels": 0}], "children": [
        {"id": "t", "name": "T", "components": [
          {"type": "RectTransform", "sizeDelta": [300, 60]},
          {"type": "Text", "text": "Play", "fontSize": 40, "wrap": false}]}]}]})";
    // The size is given as a range because the exact value depends on the font's widths. With
    // minFontSize 0 the text stops at 20, half the designed 40; a minFontSize of 30 raises that
    // bound to 30.
    struct Case {
        const char* text;
        bool wrap;
        bool fit;
        float minFontSize;
        float low, high;  // the pixel size drawn
    } cases[] = {
        {"Play", false, true, 0, 40, 40},                      // fits: drawn as designed
        {"Wiedergabeliste starten", false, true, 0, 20, 30},   // a little long: shrinks
        {"Wiedergabeliste starten", false, false, 0, 40, 40},  // fitting turned off
        {"Eine sehr lange Zeile, die niemals in dieses Feld passt", false, true, 0, 20, 20},  // the bound
        {"Eine sehr lange Zeile, die niemals in dieses Feld passt", false, true, 30, 30, 30},
        {"Zwei kurze Zeilen", true, true, 0, 20, 39},  // wrapping texts shrink until their lines fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UiTestScene s;
        s.display.width = 1920;
        s.display.height = 1080;
        s.load(scene);
        Text* t = s.ctx.object("T")->getComponent<Text>();
        t->text = c.text;
        t->wrap = c.wrap;
        t->fit = c.fit;
        t->minFontSize = c.minFontSize;
        const ShapedText& shaped = t->shaped(s.ui, 1, 300);
        EXPECT_GE(shaped.fontSize, c.low);
        EXPECT_LE(shaped.fontSize, c.high);
        // A text held at its lower bound may still overflow, so fitting is demanded only above it.
        // With fitting off, overflow is allowed.
        if (c.fit && shaped.fontSize > c.low) {
            EXPECT_TRUE(Text::fits(shaped, 300, 60));
        }
    }
}

TEST(TextFit, ChineseBreaksBetweenCharactersAndHindiAtSpaces) {
    UiTestScene s;
    s.load(R"({"objects": [{"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]}]})");
    TextStyle style;
    style.fontSize = 32;
    // Room for about six full-width characters of 32 pixels.
    style.maxWidth = 200;
    const std::string chinese = "先给摩托车充电然后停好车不要撞到任何行人";
    style.language = "Chinese";
    const ShapedText zh = s.ui.shaper().shape(chinese, style);
    // The sentence has no spaces, so a second line shows that breaks fall between characters.
    ASSERT_GT(zh.lines.size(), 1u);
    for (const ShapedLine& line : zh.lines) {
        EXPECT_LE(line.width, 201);
        for (const ShapedGlyph& g : line.glyphs) EXPECT_NE(g.face, nullptr) << "no box glyphs";
    }
    // Japanese: no line starts with a closing mark or a small kana, whatever the width.
    const std::string japanese =
        "バイクを充電して、120秒以内に駐車しよう。対向車に気をつけて、歩行者にぶつからないように！";
    // A line's begin counts characters, not UTF-8 bytes, so the text is decoded before it is
    // indexed.
    const std::u32string ja = TextShaper::decodeUtf8(japanese);
    style.language = "Japanese";
    // 41 widths, from 120 to 400, shift the breaks along the sentence, so the rule is tried at
    // many places and not at one lucky width.
    for (float width = 120; width <= 400; width += 7) {
        style.maxWidth = width;
        const ShapedText lines = s.ui.shaper().shape(japanese, style);
        for (std::size_t i = 1; i < lines.lines.size(); ++i) {
            const char32_t first = ja[lines.lines[i].begin];
            EXPECT_EQ(std::u32string_view(U"、。！ょっ").find(first), std::u32string_view::npos)
                << "width " << width << ", line " << i;
        }
    }
    // The loop above leaves 400 here, so the width is set back before Hindi is shaped.
    style.maxWidth = 200;
    const std::string hindi = "पहले बाइक चार्ज करें फिर उसे पार्क करें";
    style.language = "Hindi";
    const ShapedText hi = s.ui.shaper().shape(hindi, style);
    ASSERT_GT(hi.lines.size(), 1u);
    const std::u32string chars = TextShaper::decodeUtf8(hindi);
    for (std::size_t i = 1; i < hi.lines.size(); ++i) {
        const std::uint32_t begin = hi.lines[i].begin;
        // Guards begin - 1 below, which is unsigned and would wrap at 0. The space stays with the
        // line before the break, so it is the character just ahead of each later line.
        ASSERT_GT(begin, 0u);
        EXPECT_EQ(chars[begin - 1], U' ') << "line " << i << " starts inside a word";
    }
    for (const ShapedLine& line : hi.lines)
        for (const ShapedGlyph& g : line.glyphs) EXPECT_NE(g.face, nullptr) << "no box glyphs";
}
