#pragma once

#include <memory>
#include <string>

// One loaded font face (a file, and a face index inside a collection). The shaping and rasterising
// libraries' handles stay inside the implementation.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null (and an error line) when the file cannot be read as a font.
    static std::unique_ptr<FontFace> open(const std::string& file, int index);

    const std::string& family() const { return family_; }
    const std::string& file() const { return file_; }
    int index() const { return index_; }
    // Glyph index of a character; 0 when the face lacks it.
    unsigned glyphIndex(char32_t c) const;
    bool hasGlyph(char32_t c) const { return glyphIndex(c) != 0; }
    float unitsPerEm() const { return unitsPerEm_; }
    float ascender() const { return ascender_; }    // fraction of the font size, up
    float descender() const { return descender_; }  // fraction of the font size, negative below
    float lineGap() const { return lineGap_; }      // fraction of the font size

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    FontFace() = default;
    std::unique_ptr<Impl> impl_;
    std::string family_;
    std::string file_;
    int index_ = 0;
    float unitsPerEm_ = 1000;
    float ascender_ = 0.8f;
    float descender_ = -0.2f;
    float lineGap_ = 0;
};
