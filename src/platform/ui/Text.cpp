/*
 * Lays out a string, shrinks it to its rectangle if needed, and emits it as textured quads. draw()
 * and warm() both go through shaped(), which picks the pixel size, takes the string from
 * shownText() and keeps the last layout until an input it compares changes. Layouts are in screen
 * pixels while the rectangle is in reference units, so draw() multiplies by the inverse scale
 * throughout. It emits the backing first, then the outline copies, then the text, since later
 * triangles lie on top.
 */
#include "platform/ui/Text.h"

#include "platform/core/Fields.h"

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextShaper.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

void Text::describe(Fields& f) {
    Graphic::describe(f);
    f("text", text)("fontSize", fontSize, Limit::positive())("alignment", alignment)("wrap", wrap)(
        "translated", translated)("fit", fit)("minFontSize", minFontSize, Limit::nonNegative())(
        "language", language)("lineSpacing", lineSpacing)("outlineColor", outlineColor)(
        "outlineWidth", outlineWidth, Limit::nonNegative())("backingColor", backingColor)("backingPadding",
                                                                                          backingPadding);
}

// In screen pixels. Without a canvas it is 0, which sets no lower bound.
float Text::minPixels() const {
    const RectTransform* rt = rectTransform();
    const Canvas* c = rt ? rt->canvas() : getComponentInParent<Canvas>();
    return c ? c->minTextPixels : 0;
}

// The returned reference points at `text` or at the stored translation, so it holds only until
// either changes.
const std::string& Text::shownText(UiSystem& ui) const {
    if (!translated) return text;
    // The UI's language follows the phrase table's, so the pair names the translation.
    if (text != translatedFrom_ || ui.language() != translatedIn_) {
        translation_ = ui.translate(text);
        translatedFrom_ = text;
        translatedIn_ = ui.language();
    }
    return translation_;
}

// Three lines with a line height of 40 and a font size of 32 count as 2 * 40 + 32 = 112 pixels
// high. One pixel of overshoot is accepted in both directions.
bool Text::fits(const ShapedText& s, float width, float height) {
    const float lines = static_cast<float>(s.lines.size());
    const float h = lines == 0 ? 0 : (lines - 1) * s.lineHeight + s.fontSize;
    return s.width() <= width + 1 && h <= height + 1;
}

const ShapedText& Text::shaped(UiSystem& ui, float scale, float width, float rectHeight) {
    const float floor = minPixels();
    // A fontSize of 32 at scale 0.5 gives 16 pixels, but a canvas minimum of 20 raises it to 20.
    const int pixels =
        std::max(1, static_cast<int>(std::lround(std::max(static_cast<float>(fontSize) * scale, floor))));
    const std::string& lang = language.empty() ? ui.language() : language;
    const float wrapWidth = wrap ? width * scale : 0;
    const RectTransform* rt = rectTransform();
    // A height of 0 means no fitting; the search below is then skipped.
    const float height = !fit || !rt ? 0 : (rectHeight >= 0 ? rectHeight : rt->rect().size.y) * scale;
    const bool rightToLeft = rt && rt->mirrored();
    const std::string& shown = shownText(ui);
    // A new input to the layout must be compared here and saved below, or a stale layout is
    // returned. The first call shapes in any case, because shapedPixels_ starts at -1 and pixels
    // is at least 1.
    if (pixels != shapedPixels_ || shown != shapedText_ || lang != shapedLanguage_ || wrap != shapedWrap_ ||
        std::fabs(wrapWidth - shapedWidth_) > 0.01f || lineSpacing != shapedSpacing_ ||
        std::fabs(height - shapedHeight_) > 0.01f || fit != shapedFit_ || rightToLeft != shapedRightToLeft_) {
        TextStyle style;
        style.language = lang;
        style.maxWidth = wrapWidth;
        style.lineSpacing = lineSpacing;
        style.rightToLeft = rightToLeft;
        const auto shapeAt = [&](int px) {
            style.fontSize = static_cast<float>(px);
            return ui.shaper().shape(shown, style);
        };
        shaped_ = shapeAt(pixels);
        if (fit && rt && height > 0 && !fits(shaped_, width * scale, height)) {
            // The largest whole pixel size that fits, not below the lower bound.
            const float lower = (minFontSize > 0 ? minFontSize : static_cast<float>(fontSize) * 0.5f) * scale;
            // The canvas minimum also bounds the shrinking. With fontSize 32, minFontSize 0 and
            // scale 0.5 the bound is 8 pixels, or 10 if the canvas asks for 10.
            int lo = std::max(1, static_cast<int>(std::lround(std::max(lower, floor))));
            // The full size has just failed, so the search starts one below it.
            int hi = pixels - 1;
            // If even the smallest size overflows, that layout is kept and drawn overflowing.
            ShapedText best = lo < pixels ? shapeAt(lo) : shaped_;
            if (lo < pixels && fits(best, width * scale, height)) {
                ++lo;
                // Binary search in which `best` holds the largest size found to fit. From 10 to 20
                // pixels, with 16 the largest that fits: 15 fits, 17 does not, 16 does, and the
                // search ends. It relies on smaller sizes fitting whenever a larger one does.
                while (lo <= hi) {
                    const int mid = (lo + hi) / 2;
                    ShapedText s = shapeAt(mid);
                    if (fits(s, width * scale, height)) {
                        best = std::move(s);
                        lo = mid + 1;
                    } else {
                        hi = mid - 1;
                    }
                }
            }
            shaped_ = std::move(best);
        }
        // This is the size asked for, not the one fitting arrived at; saving the fitted size would
        // make the next call shape again.
        shapedPixels_ = pixels;
        shapedText_ = shown;
        shapedLanguage_ = lang;
        shapedWrap_ = wrap;
        shapedWidth_ = wrapWidth;
        shapedSpacing_ = lineSpacing;
        shapedHeight_ = height;
        shapedFit_ = fit;
        shapedRightToLeft_ = rightToLeft;
    }
    return shaped_;
}

void Text::warm(UiSystem& ui) {
    const RectTransform* rt = rectTransform();
    if (!rt || text.empty() || fontSize <= 0) return;
    const ShapedText& s = shaped(ui, ui.textScaleFor(*this), rt->rect().size.x);
    // Face, glyph and whole pixel size must be requested just as draw() does, or other glyphs than
    // the drawn ones are prepared.
    for (const ShapedLine& line : s.lines)
        for (const ShapedGlyph& g : line.glyphs)
            if (g.face) ui.atlas().glyph(*g.face, g.glyph, static_cast<int>(s.fontSize));
}

void Text::draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) {
    if (text.empty() || fontSize <= 0) return;
    const float scale = ui.textScaleFor(*this);
    const ShapedText& s = shaped(ui, scale, rect.size.x, rect.size.y);
    const Color c = drawColor();
    const float inv = 1.0f / scale;  // reference units per pixel
    // The anchors are listed row by row, three to a row: MiddleRight is 5, so column 2 and row 1.
    // Mirroring turns column 2 into 0 and leaves the centre alone.
    int column = static_cast<int>(alignment) % 3;
    if (const RectTransform* rt = rectTransform(); rt && rt->mirrored()) column = 2 - column;
    const int row = static_cast<int>(alignment) / 3;
    const float blockHeight = s.height() * inv;
    float top = rect.max().y;  // reference units, y up
    if (row == 1) top = rect.center().y + blockHeight * 0.5f;
    if (row == 2) top = rect.min.y + blockHeight;
    GlyphAtlas& atlas = ui.atlas();
    const UiImage* atlasImage = &atlas.image();
    const float atlasW = static_cast<float>(atlasImage->width),
                atlasH = static_cast<float>(atlasImage->height);
    // Each line is aligned by its own width, so the lines of a block can start at different
    // places.
    const auto lineLeft = [&](const ShapedLine& line) {
        const float width = line.width * inv;
        if (column == 1) return rect.center().x - width * 0.5f;
        if (column == 2) return rect.max().x - width;
        return rect.min.x;
    };
    if (backingColor.a > 0 && !s.lines.empty()) {
        float left = 1e30f, right = -1e30f;
        for (const ShapedLine& line : s.lines) {
            left = std::min(left, lineLeft(line));
            right = std::max(right, lineLeft(line) + line.width * inv);
        }
        const float pad = std::max(backingPadding, 0.0f);
        // For a block 32 high with a padding of 12 the radius is 28, half the box's height of 56,
        // which makes full round ends. Taller blocks stop at 30 and keep straight sides.
        const float radius = std::min(blockHeight * 0.5f + pad, 30.0f);
        const float padX = pad + radius * 0.4f;  // the round ends take room from the line
        const UiRect box{{left - padX, top - blockHeight - pad},
                         {right - left + 2 * padX, blockHeight + 2 * pad}};
        Color back = backingColor;
        // The backing fades along with the text.
        back.a *= c.a;
        // A sliced circle: round ends for a line, round corners for a block.
        const UiImage& pill = *ui.sprites().get("builtin:circle");
        geometry.addSliced(pill, box, pill.border, Vec4(radius), back);
    }
    const auto drawGlyphs = [&](Vec2 offset, const Color& color) {
        for (std::size_t i = 0; i < s.lines.size(); ++i) {
            const ShapedLine& line = s.lines[i];
            const float left = lineLeft(line) + offset.x;
            const float baseline = top + offset.y - (s.ascent + s.lineHeight * static_cast<float>(i)) * inv;
            for (const ShapedGlyph& g : line.glyphs) {
                if (!g.face) {
                    if (g.glyph == 0) continue;  // a blank
                    // No font has it: a box, so the gap is visible.
                    const UiRect box{{left + (g.x + g.advance * 0.1f) * inv, baseline},
                                     {g.advance * 0.8f * inv, s.ascent * 0.7f * inv}};
                    geometry.addFrame(box, std::max(1.0f, s.fontSize * 0.06f) * inv, color);
                    continue;
                }
                const GlyphAtlas::Glyph* placed = atlas.glyph(*g.face, g.glyph, static_cast<int>(s.fontSize));
                if (!placed || placed->width == 0) continue;
                // The quad starts at its lower edge: a glyph whose top is 20 pixels above the
                // baseline and whose height is 25 reaches 5 below it. A positive g.y moves the
                // glyph down.
                const UiRect quad{
                    {left + (g.x + placed->left) * inv,
                     baseline + (-g.y + placed->top - static_cast<float>(placed->height)) * inv},
                    {static_cast<float>(placed->width) * inv, static_cast<float>(placed->height) * inv}};
                // uvMin is the glyph's upper left corner in the atlas, as v runs down; addQuad()
                // matches it to the quad's upper edge.
                const Vec2 uvMin{static_cast<float>(placed->x) / atlasW,
                                 static_cast<float>(placed->y) / atlasH};
                const Vec2 uvMax{static_cast<float>(placed->x + placed->width) / atlasW,
                                 static_cast<float>(placed->y + placed->height) / atlasH};
                geometry.addQuad(atlasImage, quad, uvMin, uvMax, color);
            }
        }
    };
    if (outlineColor.a > 0 && outlineWidth > 0) {
        // Eight shifted copies under the text make a ring around every stroke.
        Color ring = outlineColor;
        ring.a *= c.a;
        const float w = std::max(outlineWidth, inv);
        // Diagonal copies move by w * 0.7071 on both axes, so they land as far out as the straight
        // ones: for w = 2, about 1.41 each way.
        const float d = w * 0.7071f;
        const Vec2 offsets[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
        for (const Vec2& o : offsets) drawGlyphs(o, ring);
    }
    drawGlyphs({0, 0}, c);
}
