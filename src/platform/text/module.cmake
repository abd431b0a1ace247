pkg_check_modules(FREETYPE2 REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(vantrel_platform PRIVATE PkgConfig::FREETYPE2 PkgConfig::HARFBUZZ PkgConfig::FRIBIDI
                                               PkgConfig::FONTCONFIG)
