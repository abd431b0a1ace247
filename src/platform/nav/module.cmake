# Navigation: Recast bakes the walking surface, Detour answers queries on it and DetourCrowd moves the
# agents. librecast-dev ships neither CMake nor pkg-config files, so the headers and libraries are
# found by name.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
target_include_directories(vantrel_platform SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
target_link_libraries(vantrel_platform PRIVATE ${DETOUR_CROWD_LIBRARY} ${RECAST_LIBRARY} ${DETOUR_LIBRARY})
