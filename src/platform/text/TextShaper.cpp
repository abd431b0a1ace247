/*
 * Turns a UTF-8 string into lines of positioned glyphs. shape() decodes the text, takes the line
 * metrics from the first font of the language's chain and hands each newline-separated paragraph
 * to a ParagraphShaper, which appends to one shared list of lines. There levels, scripts and fonts
 * are settled per character, equal neighbours are joined into runs, and the runs are shaped to get
 * the advances that line breaking needs. Lines are then assembled from those runs, shaping again
 * the ones that a line holds only in part. Each step reads member arrays filled by the steps
 * before it, so their order in layout() matters.
 */
#include "platform/text/TextShaper.h"

#include "platform/text/FontFaceImpl.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/Language.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <string_view>

namespace {

// A stretch of characters with the same level, script and font, so that a single HarfBuzz call can
// shape it. The end is exclusive.
struct Run {
    std::uint32_t begin = 0;  // paragraph-relative character range
    std::uint32_t end = 0;
    int level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    int font = -1;  // index in the chain; -1 when no font has the characters
};

// Spaces after which a line may break, among them the ideographic space U+3000 and the zero-width
// space U+200B.
bool isBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x200B; }

// Adds the no-break space U+00A0: it is trimmed as blank at a line's end, but does not by itself
// offer a break.
bool isSpace(char32_t c) { return isBreakSpace(c) || c == 0xA0; }

// Characters that take the font of the character before them rather than choosing one of their own.
bool followsPrevious(char32_t c) {
    // Zero-width non-joiner and joiner, combining marks and variation selectors. A font of their
    // own would split the run and part them from their base character.
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x0300 && c <= 0x036F);
}

// Scripts written without spaces: a line may break between any two of their characters.
bool breaksAnywhere(char32_t c) {
    // Hangul syllables, from U+AC00 on, lie outside these ranges and so wrap at spaces as Latin
    // words do.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters a CJK line may not start with (closing marks, small kana, the long-vowel mark) or end with
// (opening marks).
bool noLineStart(char32_t c) {
    static constexpr std::u32string_view kMarks =
        U"、。，．！？：；）」』】〉》〕｝ー…・ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!?),.:;]}%";
    return kMarks.find(c) != std::u32string_view::npos;
}
bool noLineEnd(char32_t c) {
    static constexpr std::u32string_view kMarks = U"（「『【〈《〔｛([{";
    return kMarks.find(c) != std::u32string_view::npos;
}

// Spaces, digits and common punctuation have no script of their own; resolveScriptsAndFonts()
// lends them a neighbour's.
bool isNeutralScript(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Lays out one paragraph. Its indexes are relative to the paragraph, and begin_ turns them into
// text indexes for clusters and line ranges. It holds references to the text, chain and style,
// which must outlive it. Call layout() once per object, since splitRuns() appends to runs_ without
// clearing it.
class ParagraphShaper {
public:
    ParagraphShaper(const std::u32string& text, std::uint32_t begin, std::uint32_t end,
                    const std::vector<FontFace*>& chain, hb_language_t language, const TextStyle& style)
        : text_(text), begin_(begin), n_(end - begin), chain_(chain), language_(language), style_(style) {}

    void layout(std::vector<ShapedLine>& lines) {
        // An empty paragraph still gives a line, so a blank line between two newlines keeps its
        // height.
        if (n_ == 0) {
            ShapedLine empty;
            empty.begin = empty.end = begin_;
            lines.push_back(std::move(empty));
            return;
        }
        resolveLevels();
        resolveScriptsAndFonts();
        splitRuns();
        // Advance per character. A cluster of several characters, such as a ligature, puts its
        // whole advance on its first character and leaves 0 on the others.
        std::vector<float> advances(n_, 0.0f);
        runGlyphs_.resize(runs_.size());
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            runGlyphs_[r] = shapeRange(runs_[r], runs_[r].begin, runs_[r].end);
            // shapeRange() returns clusters as text indexes, so begin_ comes off again here.
            for (const ShapedGlyph& g : runGlyphs_[r]) advances[g.cluster - begin_] += g.advance;
        }
        for (auto [a, b] : breakLines(advances)) lines.push_back(buildLine(a, b));
    }

private:
    // Gives each character its embedding level: even reads left to right, odd right to left.
    // FriBidi returns 0 on failure, and then every level falls back to 0.
    void resolveLevels() {
        chars_.assign(text_.begin() + begin_, text_.begin() + begin_ + n_);
        std::vector<FriBidiCharType> types(n_);
        std::vector<FriBidiBracketType> brackets(n_);
        levels_.assign(n_, 0);
        fribidi_get_bidi_types(chars_.data(), static_cast<FriBidiStrIndex>(n_), types.data());
        // Reads the types filled in just above, so it has to come second.
        fribidi_get_bracket_types(chars_.data(), static_cast<FriBidiStrIndex>(n_), types.data(),
                                  brackets.data());
        FriBidiParType direction = style_.rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
        if (!fribidi_get_par_embedding_levels_ex(
                types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n_), &direction, levels_.data()))
            std::fill(levels_.begin(), levels_.end(), FriBidiLevel(0));
    }

    // Neutral characters take the script of the last real one before them, so in a Latin word
    // followed by a comma and a Cyrillic word the comma stays Latin. Fonts are then chosen per
    // character with the raw scripts still at hand to tell which ones were neutral.
    void resolveScriptsAndFonts() {
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        scripts_.assign(n_, HB_SCRIPT_COMMON);
        std::vector<hb_script_t> raw(n_);
        // UNKNOWN marks leading neutral characters until a real script turns up; the loop that
        // fills them in looks for it.
        hb_script_t last = HB_SCRIPT_UNKNOWN;
        for (std::uint32_t i = 0; i < n_; ++i) {
            raw[i] = hb_unicode_script(unicode, chars_[i]);
            if (!isNeutralScript(raw[i])) last = raw[i];
            scripts_[i] = isNeutralScript(raw[i]) ? last : raw[i];
        }
        // Leading neutral characters take the first real script after them.
        hb_script_t first = HB_SCRIPT_LATIN;
        // Text without any real script, such as "12:30", keeps Latin.
        for (std::uint32_t i = 0; i < n_; ++i)
            if (!isNeutralScript(raw[i])) {
                first = raw[i];
                break;
            }
        for (std::uint32_t i = 0; i < n_ && scripts_[i] == HB_SCRIPT_UNKNOWN; ++i) scripts_[i] = first;

        fonts_.assign(n_, -1);
        for (std::uint32_t i = 0; i < n_; ++i) {
            const char32_t c = chars_[i];
            const bool neutral = isNeutralScript(raw[i]) || followsPrevious(c);
            // Neutral characters stay in the previous character's font if it has them, so a comma
            // does not split a run. Joiners and marks stay even if it lacks them.
            if (i > 0 && neutral && fonts_[i - 1] >= 0 &&
                (followsPrevious(c) || chain_[static_cast<std::size_t>(fonts_[i - 1])]->hasGlyph(c))) {
                fonts_[i] = fonts_[i - 1];
                continue;
            }
            // Earlier fonts in the chain win; the entry stays -1 if none has the character.
            for (std::size_t k = 0; k < chain_.size(); ++k)
                if (chain_[k]->hasGlyph(c)) {
                    fonts_[i] = static_cast<int>(k);
                    break;
                }
            // Spaces and control characters that no font has go to the first font, so they do not
            // form a run without one.
            if (fonts_[i] < 0 && (isSpace(c) || c < 0x20) && !chain_.empty()) fonts_[i] = 0;
        }
    }

    // Starts a new run wherever level, script or font changes. The last run is pushed after the
    // loop, which needs at least one character; layout() has dealt with the empty case.
    void splitRuns() {
        Run run;
        for (std::uint32_t i = 0; i < n_; ++i) {
            const int level = levels_[i];
            if (i == 0 || level != run.level || scripts_[i] != run.script || fonts_[i] != run.font) {
                if (i > 0) runs_.push_back(run);
                run = Run{i, i, level, scripts_[i], fonts_[i]};
            }
            run.end = i + 1;
        }
        runs_.push_back(run);
    }

    // Shapes characters [a, b) of a run, with the whole paragraph as context; glyphs in visual order,
    // x from the start of the range.
    std::vector<ShapedGlyph> shapeRange(const Run& run, std::uint32_t a, std::uint32_t b) const {
        std::vector<ShapedGlyph> out;
        const bool rtl = (run.level & 1) != 0;
        const float size = style_.fontSize;
        if (run.font < 0) {
            // No font has these: a box each (spaces stay blank), in the run's direction.
            float pen = 0;
            for (std::uint32_t k = 0; k < b - a; ++k) {
                // Right-to-left ranges are walked from the end so the glyphs still come out left
                // to right: a = 2 and b = 5 give 4, 3, 2.
                const std::uint32_t i = rtl ? b - 1 - k : a + k;
                ShapedGlyph g;
                g.cluster = begin_ + i;
                g.x = pen;
                // At 32 pixels a space is 8 wide and a box 19.2.
                g.advance = isSpace(chars_[i]) ? size * 0.25f : size * 0.6f;
                // With no face this is not a font index: 0 stands for a blank, 1 for a box.
                g.glyph = isSpace(chars_[i]) ? 0 : 1;
                g.rightToLeft = rtl;
                pen += g.advance;
                out.push_back(g);
            }
            return out;
        }
        const FontFace* face = chain_[static_cast<std::size_t>(run.font)];
        hb_buffer_t* buffer = hb_buffer_create();
        // Passing the paragraph with [a, b) as the item lets letters at the cut see their
        // neighbours, as Arabic joining needs, and makes the clusters paragraph indexes.
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(chars_.data()),
                            static_cast<int>(n_), a, static_cast<int>(b - a));
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_language(buffer, language_);
        // HarfBuzz returns right-to-left glyphs already in visual order, so the pen below moves
        // rightwards for both directions.
        hb_shape(face->impl().hb, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        // From font units to pixels: with 1000 units per em at 32 pixels, an advance of 500
        // becomes 16.
        const float scale = size / face->unitsPerEm();
        float pen = 0;
        out.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.face = face;
            g.glyph = info[i].codepoint;
            g.cluster = begin_ + info[i].cluster;
            g.x = pen + static_cast<float>(pos[i].x_offset) * scale;
            // HarfBuzz offsets point up while ShapedGlyph counts y downwards, hence the sign.
            g.y = -static_cast<float>(pos[i].y_offset) * scale;
            g.advance = static_cast<float>(pos[i].x_advance) * scale;
            g.rightToLeft = rtl;
            pen += g.advance;
            out.push_back(g);
        }
        // info and pos point into the buffer, so it can go only after the loop has copied them.
        hb_buffer_destroy(buffer);
        return out;
    }

    // Cuts the paragraph into [from, to) ranges in one greedy pass: a line takes characters until
    // one overflows maxWidth, then ends at the last allowed break, or just before that character
    // if there is none. The ranges follow on from each other and cover the whole paragraph, spaces
    // included.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> breakLines(
        const std::vector<float>& advances) const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
        if (style_.maxWidth <= 0) {
            lines.emplace_back(0, n_);
            return lines;
        }
        std::uint32_t start = 0;
        std::uint32_t lastBreak = 0;  // a line may start here; 0: none yet on this line
        float width = 0;
        for (std::uint32_t i = 0; i < n_; ++i) {
            const char32_t c = chars_[i];
            width += advances[i];
            // A space does not trigger a wrap and may hang past maxWidth; buildLine() leaves it
            // out at the line's end.
            if (isBreakSpace(c)) {
                lastBreak = i + 1;
                continue;
            }
            // Requiring i > start keeps at least one character on a line, even one wider than
            // maxWidth.
            if (width > style_.maxWidth && i > start) {
                // With advances of 10 and maxWidth 45, "ab cd" overflows at d with width 50;
                // lastBreak is 3, so the lines are "ab " and "cd".
                const std::uint32_t at = lastBreak > start ? lastBreak : i;
                lines.emplace_back(start, at);
                start = at;
                lastBreak = 0;
                width = 0;
                // Characters between the break and i move to the new line, so their advances are
                // counted again.
                for (std::uint32_t k = start; k <= i; ++k) width += advances[k];
            }
            // Comes after the wrap test so that a break behind c is noted for the line that now
            // holds c. Between 本 and 。 no break is allowed; after 。 there is one, unless another
            // such mark follows.
            if ((breaksAnywhere(c) || (i + 1 < n_ && breaksAnywhere(chars_[i + 1]))) && !noLineEnd(c) &&
                !(i + 1 < n_ && noLineStart(chars_[i + 1])))
                lastBreak = i + 1;
        }
        lines.emplace_back(start, n_);
        return lines;
    }

    // Clips the runs to the range, puts the pieces in visual order and shifts their glyphs to a
    // common origin.
    ShapedLine buildLine(std::uint32_t a, std::uint32_t b) const {
        ShapedLine line;
        line.begin = begin_ + a;
        line.end = begin_ + b;
        // Trailing spaces stay in the line's character range but get no glyphs or width. A line of
        // spaces alone ends up with no pieces and width 0.
        std::uint32_t contentEnd = b;
        while (contentEnd > a && isSpace(chars_[contentEnd - 1])) --contentEnd;

        struct Piece {
            std::vector<ShapedGlyph> glyphs;
            int level;
        };
        std::vector<Piece> pieces;
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const Run& run = runs_[r];
            const std::uint32_t from = std::max(run.begin, a);
            const std::uint32_t to = std::min(run.end, contentEnd);
            if (from >= to) continue;
            // A run wholly inside the line reuses the glyphs from layout(). A run cut by a break
            // or by trimming is shaped again, since a ligature across the cut must come apart and
            // x must start at 0.
            if (from == run.begin && to == run.end)
                pieces.push_back({runGlyphs_[r], run.level});
            else
                pieces.push_back({shapeRange(run, from, to), run.level});
        }
        // Reverse every maximal sequence at or above each level, from the highest down to the lowest
        // odd one: the visual order of the pieces.
        int maxLevel = 0;
        // Higher than any bidi level, so the loop below does not run when no piece is right to
        // left.
        int minOdd = 1000;
        for (const Piece& p : pieces) {
            maxLevel = std::max(maxLevel, p.level);
            if (p.level & 1) minOdd = std::min(minOdd, p.level);
        }
        // Pieces A B C D with levels 0, 1, 2, 1: level 2 reverses C alone, level 1 reverses B C D,
        // giving A D C B. Glyphs inside a piece are already in visual order, so whole pieces move.
        for (int level = maxLevel; level >= minOdd; --level) {
            for (std::size_t i = 0; i < pieces.size();) {
                if (pieces[i].level < level) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < pieces.size() && pieces[j].level >= level) ++j;
                std::reverse(pieces.begin() + static_cast<std::ptrdiff_t>(i),
                             pieces.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
        }
        float pen = 0;
        for (Piece& p : pieces) {
            // Summed apart from pen, which must stay at the piece's left edge until its glyphs are
            // shifted.
            float width = 0;
            for (ShapedGlyph& g : p.glyphs) {
                g.x += pen;
                width += g.advance;
                line.glyphs.push_back(g);
            }
            pen += width;
        }
        line.width = pen;
        return line;
    }

    const std::u32string& text_;
    std::uint32_t begin_;
    std::uint32_t n_;
    const std::vector<FontFace*>& chain_;
    hb_language_t language_;
    const TextStyle& style_;
    // One entry per paragraph character, as in the three arrays below.
    std::vector<FriBidiChar> chars_;
    std::vector<FriBidiLevel> levels_;
    std::vector<hb_script_t> scripts_;
    std::vector<int> fonts_;
    std::vector<Run> runs_;
    // Parallel to runs_: the glyphs of each whole run, kept for buildLine().
    std::vector<std::vector<ShapedGlyph>> runGlyphs_;
};

}  // namespace

// A malformed sequence costs one U+FFFD and a step of a single byte, so decoding picks up at the
// next one: a stray 0xE2 before "a" gives U+FFFD, then "a".
std::u32string TextShaper::decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length, 0 for a byte that cannot lead. For 0xC3 0xA9
        // the length is 2, and (3 << 6) | 0x29 makes U+00E9.
        int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
        char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        // Checked before the following bytes are read, so a sequence cut off by the end of the
        // text is not read past it.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (b & 0x3F);
        }
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

ShapedText TextShaper::shape(std::string_view utf8, const TextStyle& style) const {
    ShapedText out;
    out.fontSize = style.fontSize;
    const Language& language = Language::find(style.language.empty() ? "English" : style.language);
    const std::vector<FontFace*>& chain = fonts_.chainFor(language.code);
    // Metrics are fractions of the em taken from the first font alone, so line height stays the
    // same whichever fallback fonts the glyphs use.
    const float ascender = chain.empty() ? 0.8f : chain.front()->ascender();
    const float descender = chain.empty() ? -0.2f : chain.front()->descender();
    const float gap = chain.empty() ? 0.0f : chain.front()->lineGap();
    out.ascent = ascender * style.fontSize;
    // The descender is negative, the stored descent positive. With 0.8, -0.2 and no gap, 32 pixels
    // give ascent 25.6, descent 6.4 and line height 32 at spacing 1.
    out.descent = -descender * style.fontSize;
    out.lineHeight = (ascender - descender + gap) * style.fontSize * style.lineSpacing;
    if (style.fontSize <= 0) return out;

    const std::u32string text = decodeUtf8(utf8);
    const hb_language_t hbLanguage = hb_language_from_string(language.code.c_str(), -1);
    std::uint32_t start = 0;
    const auto n = static_cast<std::uint32_t>(text.size());
    // Runs one step past the end to close the last paragraph: "a\nb" gives [0, 1) and [2, 3).
    // Empty text gives one empty line, and a final newline adds a blank one.
    for (std::uint32_t i = 0; i <= n; ++i) {
        if (i < n && text[i] != U'\n') continue;
        ParagraphShaper(text, start, i, chain, hbLanguage, style).layout(out.lines);
        start = i + 1;
    }
    return out;
}
