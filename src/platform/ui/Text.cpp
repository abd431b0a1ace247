#include "platform/ui/Text.h"

#include "platform/core/Fields.h"

#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextShaper.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

void Text::describe(Fields& f) {
    Graphic::describe(f);
    f("text", text)("fontSize", fontSize, Limit::positive())("alignment", alignment)("wrap", wrap)(
        "language", language)("lineSpacing", lineSpacing);
}

const ShapedText& Text::shaped(UiSystem& ui, float scale, float width) {
    const int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    const std::string& lang = language.empty() ? ui.language() : language;
    const float wrapWidth = wrap ? width * scale : 0;
    if (pixels != shapedPixels_ || text != shapedText_ || lang != shapedLanguage_ || wrap != shapedWrap_ ||
        std::fabs(wrapWidth - shapedWidth_) > 0.01f || lineSpacing != shapedSpacing_) {
        TextStyle style;
        style.fontSize = static_cast<float>(pixels);
        style.language = lang;
        style.maxWidth = wrapWidth;
        style.lineSpacing = lineSpacing;
        shaped_ = ui.shaper().shape(text, style);
        shapedPixels_ = pixels;
        shapedText_ = text;
        shapedLanguage_ = lang;
        shapedWrap_ = wrap;
        shapedWidth_ = wrapWidth;
        shapedSpacing_ = lineSpacing;
    }
    return shaped_;
}

void Text::draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) {
    if (text.empty() || fontSize <= 0) return;
    const float scale = ui.textScaleFor(*this);
    const ShapedText& s = shaped(ui, scale, rect.size.x);
    const Color c = drawColor();
    const float inv = 1.0f / scale;  // reference units per pixel
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float blockHeight = s.height() * inv;
    float top = rect.max().y;  // reference units, y up
    if (row == 1) top = rect.center().y + blockHeight * 0.5f;
    if (row == 2) top = rect.min.y + blockHeight;
    GlyphAtlas& atlas = ui.atlas();
    const UiImage* atlasImage = &atlas.image();
    const float atlasW = static_cast<float>(atlasImage->width),
                atlasH = static_cast<float>(atlasImage->height);
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const ShapedLine& line = s.lines[i];
        const float width = line.width * inv;
        float left = rect.min.x;
        if (column == 1) left = rect.center().x - width * 0.5f;
        if (column == 2) left = rect.max().x - width;
        const float baseline = top - (s.ascent + s.lineHeight * static_cast<float>(i)) * inv;
        for (const ShapedGlyph& g : line.glyphs) {
            if (!g.face) {
                if (g.glyph == 0) continue;  // a blank
                // No font has it: a box, so the gap is visible.
                const UiRect box{{left + (g.x + g.advance * 0.1f) * inv, baseline},
                                 {g.advance * 0.8f * inv, s.ascent * 0.7f * inv}};
                geometry.addFrame(box, std::max(1.0f, s.fontSize * 0.06f) * inv, c);
                continue;
            }
            const GlyphAtlas::Glyph* placed = atlas.glyph(*g.face, g.glyph, static_cast<int>(s.fontSize));
            if (!placed || placed->width == 0) continue;
            const UiRect quad{
                {left + (g.x + placed->left) * inv,
                 baseline + (-g.y + placed->top - static_cast<float>(placed->height)) * inv},
                {static_cast<float>(placed->width) * inv, static_cast<float>(placed->height) * inv}};
            const Vec2 uvMin{static_cast<float>(placed->x) / atlasW, static_cast<float>(placed->y) / atlasH};
            const Vec2 uvMax{static_cast<float>(placed->x + placed->width) / atlasW,
                             static_cast<float>(placed->y + placed->height) / atlasH};
            geometry.addQuad(atlasImage, quad, uvMin, uvMax, c);
        }
    }
}
