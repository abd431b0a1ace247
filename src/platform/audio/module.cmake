# Audio: OpenAL Soft for playback, stb_vorbis (from libstb) for Ogg decoding.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(vantrel_platform PRIVATE PkgConfig::OPENAL PkgConfig::STB)
