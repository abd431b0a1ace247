/*
 * These tests shape real text with installed fonts and check the glyphs, clusters, line breaks and
 * atlas pixels that come out. Most go through a helper that builds a style and shapes it against
 * one shared font library. Glyphs in a line are stored left to right as drawn, while each cluster
 * points back to a character of the source text, and most direction checks compare the two. Tests
 * that change the family chain build their own library, since a change to the shared one would
 * reach the others. The atlas tests feed shaped glyphs into a small atlas to force growth or a
 * restart.
 */
#include "platform/text/FontLibrary.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/Language.h"
#include "platform/text/TextShaper.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// One library for the whole suite: opening the CJK collections is the slow part.
FontLibrary& fonts() {
    // Built on the first call and kept until the program ends, so its family chain must stay as it
    // is: a test that called setFamilies here would alter the tests that run after it.
    static FontLibrary library;
    return library;
}

// A maxWidth of 0 means no wrapping, so only a newline starts another line by default.
ShapedText shape(const std::string& text, const std::string& language, float size = 40, float maxWidth = 0) {
    TextStyle style;
    style.fontSize = size;
    style.language = language;
    style.maxWidth = maxWidth;
    return TextShaper(fonts()).shape(text, style);
}

// Returns the first match in visual order, or nullptr when no glyph carries that cluster, as
// happens to a letter merged into a ligature. The pointer leads into the line's own glyphs, so the
// line must outlive it.
const ShapedGlyph* glyphOfCluster(const ShapedLine& line, std::uint32_t cluster) {
    for (const ShapedGlyph& g : line.glyphs)
        if (g.cluster == cluster) return &g;
    return nullptr;
}

}  // namespace

TEST(TextShaper, ArabicRunsRightToLeftWithJoinedForms) {
    // "سلام": four letters that join; the first is logically first and visually rightmost.
    const ShapedText joined = shape("سلام", "Arabic");
    ASSERT_EQ(joined.lines.size(), 1u);
    const ShapedLine& line = joined.lines[0];
    ASSERT_FALSE(line.glyphs.empty());
    for (const ShapedGlyph& g : line.glyphs) {
        ASSERT_NE(g.face, nullptr);
        EXPECT_NE(g.glyph, 0u) << "no missing glyphs";
        EXPECT_TRUE(g.rightToLeft);
        EXPECT_NE(g.face->family().find("Arabic"), std::string::npos) << g.face->family();
    }
    // Lam and alef join into one ligature: three glyphs, clusters falling from left to right.
    EXPECT_EQ(line.glyphs.size(), 3u);
    // The comparison is strict, so two glyphs sharing a cluster would fail too. Meem, at 3, has to
    // be leftmost and seen, at 0, rightmost.
    for (std::size_t i = 1; i < line.glyphs.size(); ++i) {
        EXPECT_GT(line.glyphs[i - 1].cluster, line.glyphs[i].cluster);
        EXPECT_GT(line.glyphs[i].x, line.glyphs[i - 1].x);
    }
    EXPECT_EQ(line.glyphs.back().cluster, 0u) << "rightmost glyph is the first letter";

    // The initial form of seen differs from the isolated letter's glyph.
    const ShapedText alone = shape("س", "Arabic");
    const ShapedGlyph* initial = glyphOfCluster(line, 0);
    ASSERT_NE(initial, nullptr);
    EXPECT_NE(initial->glyph, alone.lines[0].glyphs[0].glyph);

    // Mixed with Latin: the Latin word keeps left-to-right order inside the right-to-left line.
    const ShapedText mixed = shape("مرحبا ABC", "Arabic");
    const ShapedLine& m = mixed.lines[0];
    // Clusters count characters, not UTF-8 bytes: five Arabic letters take 0 to 4, the space 5,
    // and A, B, C take 6, 7, 8. In bytes A would be at 11.
    const ShapedGlyph* a = glyphOfCluster(m, 6);
    const ShapedGlyph* c = glyphOfCluster(m, 8);
    const ShapedGlyph* meem = glyphOfCluster(m, 0);
    ASSERT_TRUE(a && c && meem);
    EXPECT_LT(a->x, c->x);
    EXPECT_LT(c->x, meem->x) << "the Arabic word, first in the text, sits right of the Latin one";
}

TEST(TextShaper, DevanagariKeepsClusters) {
    // "कि": the vowel sign i is drawn before the consonant but belongs to its cluster.
    const ShapedLine line = shape("कि", "Hindi").lines.at(0);
    ASSERT_EQ(line.glyphs.size(), 2u);
    for (const ShapedGlyph& g : line.glyphs) {
        EXPECT_EQ(g.cluster, 0u);
        ASSERT_NE(g.face, nullptr);
        EXPECT_NE(g.face->family().find("Devanagari"), std::string::npos);
    }
    // The bare consonant gives the glyph number to compare with, so the test holds no number tied
    // to one font version.
    const unsigned ka = shape("क", "Hindi").lines.at(0).glyphs.at(0).glyph;
    EXPECT_NE(line.glyphs[0].glyph, ka) << "the vowel sign comes first visually";
    EXPECT_EQ(line.glyphs[1].glyph, ka);

    // "क्ष" (ka, virama, ssa) forms one conjunct cluster, fewer glyphs than characters.
    const ShapedLine conjunct = shape("क्ष", "Hindi").lines.at(0);
    EXPECT_LT(conjunct.glyphs.size(), 3u);
    for (const ShapedGlyph& g : conjunct.glyphs) EXPECT_EQ(g.cluster, 0u);
}

TEST(TextShaper, CjkVariantFollowsTheLanguage) {
    // 直 is drawn differently in Chinese and Japanese: each language takes its own face of the set.
    struct Case {
        const char* language;
        const char* family;
    };
    const Case cases[] = {
        {"Chinese", "Noto Sans CJK SC"}, {"Japanese", "Noto Sans CJK JP"}, {"Korean", "Noto Sans CJK KR"}};
    // Collects distinct glyph numbers over the three languages. Two are enough, as two languages
    // may share a form.
    std::set<unsigned> glyphs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const ShapedLine line = shape("直", c.language).lines.at(0);
        ASSERT_EQ(line.glyphs.size(), 1u);
        ASSERT_NE(line.glyphs[0].face, nullptr);
        EXPECT_EQ(line.glyphs[0].face->family(), c.family);
        glyphs.insert(line.glyphs[0].glyph);
    }
    EXPECT_GE(glyphs.size(), 2u) << "the variants use different glyphs";
}

TEST(TextShaper, MissingGlyphFallsBackDownTheChain) {
    // English puts Noto Sans first, which has no ideographs or Hangul: they come from a CJK face.
    const ShapedLine line = shape("A中한", "English").lines.at(0);
    ASSERT_EQ(line.glyphs.size(), 3u);
    EXPECT_EQ(line.glyphs[0].face->family(), "Noto Sans");
    // Starts at 1 to skip the A, which the line above expects from Noto Sans.
    for (int i = 1; i < 3; ++i) {
        ASSERT_NE(line.glyphs[i].face, nullptr);
        EXPECT_NE(line.glyphs[i].face->family().find("CJK"), std::string::npos);
        EXPECT_NE(line.glyphs[i].glyph, 0u);
    }
}

TEST(TextShaper, MissingFontsGiveAnErrorAndBoxesNotACrash) {
    // Capturing starts before the library is used, so that errors from both the family lookup and
    // the file opening are caught.
    LogCapture log;
    FontLibrary library;
    library.setFamilies({"No Such Family Vantrel"});
    EXPECT_EQ(library.openFile("missing/font.ttf"), nullptr);
    TextStyle style;
    style.fontSize = 20;
    const ShapedText text = TextShaper(library).shape("Hi there", style);
    ASSERT_EQ(text.lines.size(), 1u);
    // Eight characters, counting the space, give eight glyphs. With a null face they still have an
    // advance, so the line keeps a width and layout can go on.
    ASSERT_EQ(text.lines[0].glyphs.size(), 8u);
    EXPECT_EQ(text.lines[0].glyphs[0].face, nullptr);
    EXPECT_GT(text.lines[0].width, 0);
    EXPECT_TRUE(log.contains("No Such Family Vantrel"));
    EXPECT_TRUE(log.contains("missing/font.ttf"));

    // A chain whose first family is missing goes on with the next.
    FontLibrary partial;
    partial.setFamilies({"No Such Family Vantrel", "Noto Sans"});
    const ShapedText fallback = TextShaper(partial).shape("Hi", style);
    EXPECT_EQ(fallback.lines[0].glyphs[0].face->family(), "Noto Sans");
}

TEST(TextShaper, WrapsAtSpacesAndBetweenIdeographs) {
    const ShapedText one = shape("alpha beta gamma", "English", 40);
    ASSERT_EQ(one.lines.size(), 1u);
    // The limit is taken from the measured width, so the test doesn't depend on exact font
    // metrics.
    const float full = one.lines[0].width;
    const ShapedText wrapped = shape("alpha beta gamma", "English", 40, full * 0.7f);
    ASSERT_EQ(wrapped.lines.size(), 2u);
    // "alpha " is 6 characters and "beta " is 5, so the second line begins at 11; the space at the
    // break counts with the first line.
    EXPECT_EQ(wrapped.lines[1].begin, 11u) << "second line starts at \"gamma\"";
    for (const ShapedLine& l : wrapped.lines) EXPECT_LE(l.width, full * 0.7f);

    // Eight characters with no space among them, so a break can only fall between characters.
    const ShapedText cjk = shape("日本語のテキスト", "Japanese", 40, 130);
    EXPECT_GE(cjk.lines.size(), 2u);
    for (const ShapedLine& l : cjk.lines) EXPECT_LE(l.width, 130.0f);

    EXPECT_EQ(shape("one\ntwo", "English").lines.size(), 2u);
    // Empty text still gives one line, which lets callers read the first line without a check.
    EXPECT_EQ(shape("", "English").lines.size(), 1u);
}

TEST(TextShaper, EveryLanguageShapesItsOwnNameWithoutMissingGlyphs) {
    const std::pair<const char*, const char*> names[] = {
        {"English", "English"},      {"German", "Deutsch"},  {"Spanish", "Español"}, {"French", "Français"},
        {"Chinese", "中文"},         {"Russian", "Русский"}, {"Hindi", "हिन्दी"},     {"Japanese", "日本語"},
        {"Portuguese", "Português"}, {"Arabic", "العربية"},  {"Korean", "한국어"}};
    // One atlas serves all the languages, so glyphs from different faces and scripts have to fit
    // side by side.
    GlyphAtlas atlas;
    for (auto [language, text] : names) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(Language::known(language));
        const ShapedText shaped = shape(text, language, 32);
        ASSERT_EQ(shaped.lines.size(), 1u);
        EXPECT_GT(shaped.lines[0].width, 0);
        for (const ShapedGlyph& g : shaped.lines[0].glyphs) {
            ASSERT_NE(g.face, nullptr);
            EXPECT_NE(g.glyph, 0u);
            const GlyphAtlas::Glyph* placed = atlas.glyph(*g.face, g.glyph, 32);
            ASSERT_NE(placed, nullptr);
            // None of the names contains a space, so each glyph must have visible pixels.
            EXPECT_GT(placed->width, 0);
        }
    }
    EXPECT_GT(atlas.image().version, 1u);
}

TEST(GlyphAtlas, GrowsWhenFullAndKeepsPixels) {
    // Starts 64 high and may grow to 256. The alphabet at size 30 doesn't fit the starting height,
    // so placing it forces growth.
    GlyphAtlas atlas(64, 256);
    const ShapedText text = shape("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "English", 30);
    const ShapedGlyph& first = text.lines[0].glyphs[0];
    const GlyphAtlas::Glyph* a = atlas.glyph(*first.face, first.glyph, 30);
    ASSERT_NE(a, nullptr);
    // A copy keeps the position from before the growth, whatever later calls do to the atlas's own
    // entry.
    const GlyphAtlas::Glyph aCopy = *a;
    std::vector<std::uint8_t> before;
    for (int y = 0; y < aCopy.height; ++y)
        for (int x = 0; x < aCopy.width; ++x)
            before.push_back(
                atlas.image()
                    .pixels[static_cast<std::size_t>((aCopy.y + y) * atlas.image().width + aCopy.x + x)]);
    for (const ShapedGlyph& g : text.lines[0].glyphs) ASSERT_NE(atlas.glyph(*g.face, g.glyph, 30), nullptr);
    EXPECT_GT(atlas.layoutVersion(), 0u);
    EXPECT_GT(atlas.image().height, 64);
    std::size_t i = 0;
    // Reads the old position again with the current image width. A glyph that moved, or a row
    // stride that changed without the pixels following, would show up as a mismatch.
    for (int y = 0; y < aCopy.height; ++y)
        for (int x = 0; x < aCopy.width; ++x)
            ASSERT_EQ(
                atlas.image()
                    .pixels[static_cast<std::size_t>((aCopy.y + y) * atlas.image().width + aCopy.x + x)],
                before[i++]);
}

TEST(GlyphAtlas, StartsOverOncePerFrameWhenFullAtItsLimit) {
    // The starting height equals the limit, so the atlas can't grow and has to clear itself to
    // make room.
    GlyphAtlas atlas(64, 64);
    const ShapedText text = shape("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "English", 30);
    LogCapture log;
    const auto& glyphs = text.lines[0].glyphs;
    std::size_t placed = 0;
    // A null result means no room was left. Only the glyphs that got a place are counted,
    // including those the restart later discarded.
    for (const ShapedGlyph& g : glyphs) placed += atlas.glyph(*g.face, g.glyph, 30) ? 1 : 0;
    EXPECT_EQ(atlas.layoutVersion(), 1u) << "started over once";
    EXPECT_LT(placed, glyphs.size());
    // A single error is logged for the frame, however many glyphs are refused.
    EXPECT_EQ(log.errors().size(), 1u);
    atlas.beginFrame();
    EXPECT_NE(atlas.glyph(*glyphs.back().face, glyphs.back().glyph, 30), nullptr)
        << "a new frame may start over";
}
