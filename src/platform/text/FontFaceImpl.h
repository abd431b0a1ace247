#pragma once

// Library handles of a FontFace; included only by text sources.
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

struct FontFace::Impl {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int pixelSize = 0;  // size FreeType is currently set to
};

// The process's FreeType library, made on first use.
FT_Library freeTypeLibrary();
