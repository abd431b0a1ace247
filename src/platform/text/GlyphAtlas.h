#pragma once

#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <unordered_map>

class FontFace;

// Rasterised glyphs packed into one Alpha8 image in shelves. The image grows (up to a limit) when
// full; glyph places are kept in pixels so that they stay valid when it does. Full at the limit, it
// starts again empty once per frame (old sizes after window resizes pile up otherwise).
class GlyphAtlas {
public:
    struct Glyph {
        int x = 0, y = 0;           // top-left pixel in the atlas
        int width = 0, height = 0;  // pixels; 0 for blank glyphs (spaces)
        float left = 0, top = 0;    // bitmap offset from the pen: right, up (pixels)
    };

    explicit GlyphAtlas(int size = 1024, int maxSize = 4096);

    // The glyph at a pixel size, rasterised on first use; null when it cannot be (atlas full, bad glyph).
    const Glyph* glyph(const FontFace& face, unsigned glyphIndex, int pixelSize);
    const UiImage& image() const { return image_; }
    // Changes whenever glyphs already handed out moved in texture space (the image grew).
    std::uint64_t layoutVersion() const { return layoutVersion_; }
    std::size_t glyphCount() const { return glyphs_.size(); }
    // Allows one more start-over when full (called once per frame by the UI).
    void beginFrame() { clearedThisFrame_ = false; }

private:
    bool place(int w, int h, int& x, int& y);
    bool grow();
    void clear();

    struct Key {
        const FontFace* face;
        unsigned glyph;
        int size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.face) ^ (std::size_t(k.glyph) * 2654435761u) ^
                   (std::size_t(k.size) << 20);
        }
    };

    UiImage image_;
    int maxSize_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::uint64_t layoutVersion_ = 0;
    bool fullReported_ = false;
    bool clearedThisFrame_ = false;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;
    std::unordered_map<Key, bool, KeyHash> failed_;
};
