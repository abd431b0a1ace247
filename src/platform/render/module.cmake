# The GL renderer: libepoxy loads GL 3.3 core; stb reads textures and writes screenshots.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(vantrel_platform PRIVATE PkgConfig::EPOXY PkgConfig::STB)
