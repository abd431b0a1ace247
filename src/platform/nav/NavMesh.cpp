/*
 * Assembles baked tiles into one Detour mesh and owns it until destruction. assembleNavMesh sizes
 * the polygon references from the tile count and the fullest tile, then hands each tile's memory
 * to Detour; NavMesh wraps the finished pointer and frees it, tiles included.
 */
#include "platform/nav/NavMesh.h"

#include "platform/nav/NavMeshInternal.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <fmt/format.h>

#include <algorithm>

void NavTileData::Free::operator()(unsigned char* p) const { dtFree(p); }

namespace {

// Smallest number of bits that can number v things: 1 gives 0, 5 and 8 give 3.
int bitsFor(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

}  // namespace

dtNavMesh* assembleNavMesh(const Vec3& origin, float tileWidth, std::vector<NavTileData>& tiles,
                           std::string& error) {
    int maxPolys = 1;
    for (const NavTileData& t : tiles)
        maxPolys = std::max(maxPolys, reinterpret_cast<const dtMeshHeader*>(t.data.get())->polyCount);
    // A polygon reference holds tile, polygon and a salt of at least 10 bits in 32 bits.
    const int tileBits = bitsFor(static_cast<unsigned>(std::max<std::size_t>(tiles.size(), 1)));
    const int polyBits = bitsFor(static_cast<unsigned>(maxPolys));
    // 300 tiles take 9 bits and so leave 13, which is 8192 polygons a tile.
    if (tileBits + polyBits > 22) {
        error = fmt::format("{} tiles of up to {} polygons do not fit Detour's polygon references",
                            tiles.size(), maxPolys);
        return nullptr;
    }
    dtNavMeshParams params{};
    params.orig[0] = origin.x;
    params.orig[1] = origin.y;
    params.orig[2] = origin.z;
    params.tileWidth = tileWidth;
    params.tileHeight = tileWidth;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        // dtFreeNavMesh accepts null, so this covers a failed allocation too.
        dtFreeNavMesh(mesh);
        error = "Detour could not make the navigation mesh";
        return nullptr;
    }
    for (NavTileData& t : tiles) {
        const auto* header = reinterpret_cast<const dtMeshHeader*>(t.data.get());
        // DT_TILE_FREE_DATA makes the mesh free the memory with dtFree, as NavTileData would. A
        // refused tile stays with its NavTileData, while the tiles added before it go with the
        // mesh.
        const dtStatus status = mesh->addTile(t.data.get(), t.size, DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(status)) {
            error = fmt::format("Detour refused tile ({}, {})", header->x, header->y);
            dtFreeNavMesh(mesh);
            return nullptr;
        }
        t.data.release();  // the mesh owns it now
    }
    tiles.clear();
    return mesh;
}

NavMesh::NavMesh(dtNavMesh* mesh, std::uint64_t sourceHash, const NavBakeSettings& settings)
    : mesh_(mesh), sourceHash_(sourceHash), settings_(settings) {}

NavMesh::~NavMesh() { dtFreeNavMesh(mesh_); }

int NavMesh::tileCount() const {
    int count = 0;
    const dtNavMesh& m = *mesh_;
    // The slot count was rounded up to a power of two, so some slots may hold no tile; those have
    // a null header.
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (m.getTile(i)->header) ++count;
    return count;
}

int NavMesh::polygonCount() const {
    int count = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshHeader* h = m.getTile(i)->header) count += h->polyCount;
    return count;
}
