/*
 * Opens a font file twice, through FreeType for glyph lookup and rasterising and through HarfBuzz
 * for shaping, and keeps both handles in one Impl that the destructor releases. Vertical metrics
 * are stored as fractions of the em, so callers multiply them by a font size. Without the shared
 * FreeType library no face opens.
 */
#include "platform/text/FontFaceImpl.h"

#include "platform/core/Log.h"

#include <filesystem>

FT_Library freeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::error("Text: FreeType could not start; text shows as boxes");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return library;
}

std::unique_ptr<FontFace> FontFace::open(const std::string& file, int index) {
    FT_Library library = freeTypeLibrary();
    if (!library) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::error("Text: font file {} not found", file);
        return nullptr;
    }
    FT_Face ft = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &ft) != 0 || !ft) {
        Log::error("Text: {} (face {}) is not a readable font", file, index);
        return nullptr;
    }
    // Each HarfBuzz object holds its own reference to the one it is built from, so the blob and
    // face references are dropped at once and the font keeps both alive.
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    hb_blob_destroy(blob);
    hb_font_t* hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // A face without scalable outlines can report 0 here; 1000 keeps the divisions below defined.
    const int upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
    // Shaping works in font units; callers scale by size / units per em.
    hb_font_set_scale(hbFont, upem, upem);

    std::unique_ptr<FontFace> face(new FontFace());
    face->impl_ = std::make_unique<Impl>();
    face->impl_->ft = ft;
    face->impl_->hb = hbFont;
    face->file_ = file;
    face->index_ = index;
    face->family_ = ft->family_name ? ft->family_name : "";
    face->unitsPerEm_ = static_cast<float>(upem);
    face->ascender_ = static_cast<float>(ft->ascender) / static_cast<float>(upem);
    face->descender_ = static_cast<float>(ft->descender) / static_cast<float>(upem);
    // The descender is negative: ascender 800, descender -200 and height 1200 at 1000 units per em
    // give 0.2. A height below that span gives 0.
    face->lineGap_ = std::max(
        0.0f, static_cast<float>(ft->height - (ft->ascender - ft->descender)) / static_cast<float>(upem));
    return face;
}

FontFace::~FontFace() {
    if (!impl_) return;
    if (impl_->hb) hb_font_destroy(impl_->hb);
    if (impl_->ft) FT_Done_Face(impl_->ft);
}

unsigned FontFace::glyphIndex(char32_t c) const {
    return impl_ && impl_->ft ? FT_Get_Char_Index(impl_->ft, static_cast<FT_ULong>(c)) : 0;
}
