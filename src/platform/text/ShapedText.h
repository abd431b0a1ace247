#pragma once

#include <cstdint>
#include <vector>

class FontFace;

// One positioned glyph of shaped text. Positions are pixels from the line's origin (left end of the
// line, on the baseline), x right, y down.
struct ShapedGlyph {
    const FontFace* face = nullptr;  // null: no font has the character (drawn as a box)
    unsigned glyph = 0;              // glyph index in the face
    std::uint32_t cluster = 0;       // index (in characters) of the first character of its cluster
    float x = 0;
    float y = 0;
    float advance = 0;
    bool rightToLeft = false;
};

struct ShapedLine {
    std::vector<ShapedGlyph> glyphs;  // in visual order, left to right
    float width = 0;                  // pixels, trailing spaces left out
    std::uint32_t begin = 0;          // character range of the line in the text
    std::uint32_t end = 0;
};

// Text laid out in lines at one font size.
struct ShapedText {
    std::vector<ShapedLine> lines;
    float fontSize = 0;    // pixels per em
    float ascent = 0;      // pixels above the baseline
    float descent = 0;     // pixels below the baseline (positive)
    float lineHeight = 0;  // pixels from one baseline to the next

    float width() const {
        float w = 0;
        for (const ShapedLine& l : lines) w = w > l.width ? w : l.width;
        return w;
    }
    float height() const { return lines.empty() ? 0 : lineHeight * static_cast<float>(lines.size()); }
};
