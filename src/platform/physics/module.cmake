pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
    target_link_libraries(vantrel_platform PRIVATE PkgConfig::BULLET)
