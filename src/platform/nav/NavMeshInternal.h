#pragma once

#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

// One tile's Detour data, in a buffer from dtAlloc (Detour frees it once the mesh owns it).
struct NavTileData {
    struct Free {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, Free> data;
    int size = 0;
};

// Makes a tiled Detour mesh of the tiles (which it takes over), sized for their count and their
// largest polygon count. Null (with `error`) when they do not fit Detour's 32-bit polygon references.
dtNavMesh* assembleNavMesh(const Vec3& origin, float tileWidth, std::vector<NavTileData>& tiles,
                           std::string& error);
