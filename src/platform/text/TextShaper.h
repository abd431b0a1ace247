#pragma once

#include "platform/text/ShapedText.h"

#include <string>
#include <string_view>

class FontLibrary;

// How a text is shaped: size, the language (picks fonts and shaping rules), wrapping.
struct TextStyle {
    float fontSize = 32;   // pixels per em
    std::string language;  // name or tag; empty: English
    float maxWidth = 0;    // pixels; 0 or less: no wrapping
    float lineSpacing = 1;
    // Paragraphs read right to left (a text laid out mirrored): a mark or an arrow at either end
    // takes the right-to-left side and shape; otherwise the first strong letter decides.
    bool rightToLeft = false;
};

// Turns UTF-8 text into positioned glyphs: bidirectional order (FriBidi), runs split by direction,
// script and font (per character, down the language's fallback chain), each run shaped (HarfBuzz)
// with its script and language, then broken into lines.
class TextShaper {
public:
    explicit TextShaper(FontLibrary& fonts) : fonts_(fonts) {}

    ShapedText shape(std::string_view utf8, const TextStyle& style) const;

    // UTF-8 to code points; malformed bytes become U+FFFD.
    static std::u32string decodeUtf8(std::string_view utf8);

private:
    FontLibrary& fonts_;
};
