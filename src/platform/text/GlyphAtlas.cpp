/*
 * Rasterises glyphs on demand with FreeType and packs their coverage bitmaps left to right into
 * rows of one image. Repeat requests are served from a map; a new glyph goes through place, which
 * starts rows and calls grow when room runs out, and at the size limit glyph clears everything and
 * tries once more. Returned Glyph pointers survive growth but not a clear, so holders must fetch
 * them again when layoutVersion changes. beginFrame has to run before another clear is allowed.
 */
#include "platform/text/GlyphAtlas.h"

#include "platform/core/Log.h"
#include "platform/text/FontFaceImpl.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kPadding = 1;  // pixels between glyphs, so filtering never bleeds a neighbour in
}

GlyphAtlas::GlyphAtlas(int size, int maxSize) : maxSize_(std::max(size, maxSize)) {
    image_.width = size;
    image_.height = size;
    image_.format = UiImage::Format::Alpha8;
    image_.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    image_.version = 1;
    image_.name = "glyph atlas";
}

const GlyphAtlas::Glyph* GlyphAtlas::glyph(const FontFace& face, unsigned glyphIndex, int pixelSize) {
    const Key key{&face, glyphIndex, pixelSize};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (failed_.count(key) || pixelSize <= 0) return nullptr;

    FontFace::Impl& impl = face.impl();
    // A FreeType face has one current size, shared by all its glyph loads; the recorded value
    // spares setting it again.
    if (impl.pixelSize != pixelSize) {
        if (FT_Set_Pixel_Sizes(impl.ft, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            failed_[key] = true;
            return nullptr;
        }
        impl.pixelSize = pixelSize;
    }
    if (FT_Load_Glyph(impl.ft, glyphIndex, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0 ||
        FT_Render_Glyph(impl.ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        failed_[key] = true;
        return nullptr;
    }
    const FT_GlyphSlot slot = impl.ft->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph g;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.left = static_cast<float>(slot->bitmap_left);
    g.top = static_cast<float>(slot->bitmap_top);
    // Blank glyphs take no room but are still stored below, so later calls find them.
    if (g.width > 0 && g.height > 0) {
        bool placed = place(g.width, g.height, g.x, g.y);
        if (!placed && !clearedThisFrame_) {
            // Everything handed out so far moves: the UI rebuilds its list when layoutVersion changes.
            clear();
            clearedThisFrame_ = true;
            placed = place(g.width, g.height, g.x, g.y);
        }
        if (!placed) {
            if (!fullReported_)
                Log::error("Text: glyph atlas full at {} x {}; further glyphs are left out", image_.width,
                           image_.height);
            fullReported_ = true;
            return nullptr;  // not remembered: the next start-over may have room
        }
        // Rows in FreeType's bitmap lie pitch bytes apart, which need not equal the width, so each
        // is copied on its own.
        for (int row = 0; row < g.height; ++row) {
            const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::uint8_t* dst = image_.pixels.data() +
                                static_cast<std::size_t>(g.y + row) * static_cast<std::size_t>(image_.width) +
                                static_cast<std::size_t>(g.x);
            std::memcpy(dst, src, static_cast<std::size_t>(g.width));
        }
        ++image_.version;
    }
    return &glyphs_.emplace(key, g).first->second;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
    for (;;) {
        // Glyph and padding must both fit: at width 1024, x 1000 and w 24 need 1025 pixels, so a
        // new row starts below the tallest glyph of the old one.
        if (shelfX_ + w + kPadding > image_.width) {
            shelfX_ = kPadding;
            shelfY_ += shelfHeight_ + kPadding;
            shelfHeight_ = 0;
        }
        if (w + 2 * kPadding <= image_.width && shelfY_ + h + kPadding <= image_.height) {
            x = shelfX_;
            y = shelfY_;
            shelfX_ += w + kPadding;
            shelfHeight_ = std::max(shelfHeight_, h);
            return true;
        }
        // Each turn either places the glyph or enlarges the image, and grow fails at the limit, so
        // the loop ends.
        if (!grow()) return false;
    }
}

void GlyphAtlas::clear() {
    std::fill(image_.pixels.begin(), image_.pixels.end(), std::uint8_t(0));
    glyphs_.clear();
    failed_.clear();
    shelfX_ = shelfY_ = kPadding;
    shelfHeight_ = 0;
    ++image_.version;
    ++layoutVersion_;
}

// From 1024 x 1024 (width x height) the steps are 1024 x 2048, 2048 x 2048, 2048 x 4096 and 4096 x
// 4096.
bool GlyphAtlas::grow() {
    if (image_.width >= maxSize_ && image_.height >= maxSize_) return false;
    // Double the height first (existing rows stay where they are), then the width.
    const int newW = image_.height > image_.width ? std::min(image_.width * 2, maxSize_) : image_.width;
    const int newH = image_.height > image_.width ? image_.height : std::min(image_.height * 2, maxSize_);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(newW) * static_cast<std::size_t>(newH), 0);
    for (int row = 0; row < image_.height; ++row)
        std::memcpy(
            pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(newW),
            image_.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(image_.width),
            static_cast<std::size_t>(image_.width));
    image_.pixels = std::move(pixels);
    image_.width = newW;
    image_.height = newH;
    ++image_.version;
    // Pixel places stay, but texture coordinates do not: x 512 is 0.5 at width 1024 and 0.25 at
    // 2048.
    ++layoutVersion_;
    return true;
}
