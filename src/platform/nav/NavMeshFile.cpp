/*
 * Turns a navigation mesh into a flat byte file and back, refusing damaged input before Detour
 * works on it. Saving writes a header (magic, version, source hash, settings, origin, tile count),
 * then each occupied tile as a size and its raw Detour data. Loading reads the same fields in the
 * same order, copies each tile into its own buffer, checks it against its own counts, and hands
 * the tiles to assembleNavMesh once all have passed. The writer and the header reader mirror each
 * other, so a change to one needs the same change in the other and a new file version.
 */
#include "platform/nav/NavBytes.h"
#include "platform/nav/NavFiles.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshInternal.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <fmt/format.h>

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint8_t kMagic[4] = {'V', 'N', 'A', 'V'};
constexpr float kLargestCoordinate = 1e7f;  // metres; beyond this Detour's tile arithmetic overflows

// Refuses NaN and infinities as well as finite values beyond the limit. An empty run (n of 0)
// passes, as for a tile without detail vertices.
bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]) || std::abs(v[i]) > kLargestCoordinate) return false;
    return true;
}

// Where each array of a tile starts, laid out as Detour lays them out (each padded to 4 bytes).
struct TileLayout {
    std::int64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMesh, total;
};

// Each start is the previous start plus the padded size of the array before it, so adding or
// reordering an array shifts all that follow.
TileLayout layoutOf(const dtMeshHeader& h) {
    // Rounds up to a multiple of 4: 10 becomes 13, and clearing the low two bits leaves 12, while
    // 12 stays 12.
    const auto align4 = [](std::int64_t x) { return (x + 3) & ~std::int64_t{3}; };
    TileLayout l{};
    l.verts = align4(sizeof(dtMeshHeader));
    l.polys = l.verts + align4(std::int64_t{12} * h.vertCount);
    l.links = l.polys + align4(std::int64_t{sizeof(dtPoly)} * h.polyCount);
    l.detailMeshes = l.links + align4(std::int64_t{sizeof(dtLink)} * h.maxLinkCount);
    l.detailVerts = l.detailMeshes + align4(std::int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount);
    l.detailTris = l.detailVerts + align4(std::int64_t{12} * h.detailVertCount);
    l.bvTree = l.detailTris + align4(std::int64_t{4} * h.detailTriCount);
    l.offMesh = l.bvTree + align4(std::int64_t{sizeof(dtBVNode)} * h.bvNodeCount);
    l.total = l.offMesh + align4(std::int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
    return l;
}

// Everything Detour later reads of a tile without checking: counts, indices and bounds.
std::string tileProblem(const unsigned char* data, std::size_t size) {
    // The size must cover the header before the cast below reads it. Later checks lean on earlier
    // ones in the same way: counts before the layout, the layout before the arrays. An empty
    // result means the tile is accepted.
    if (size < sizeof(dtMeshHeader)) return "shorter than its header";
    const auto& h = *reinterpret_cast<const dtMeshHeader*>(data);
    if (h.magic != DT_NAVMESH_MAGIC) return "not Detour tile data";
    if (h.version != DT_NAVMESH_VERSION)
        return fmt::format("Detour tile version {}, not {}", h.version, DT_NAVMESH_VERSION);
    // Widened to 64 bits before abs, because the absolute value of the smallest int does not fit
    // an int.
    if (h.layer != 0 || std::abs(std::int64_t{h.x}) > 1 << 16 || std::abs(std::int64_t{h.y}) > 1 << 16)
        return "tile position out of range";
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // Bounding the counts first keeps the later int arithmetic in range: 3 * 2^24 is 50,331,648,
    // which still fits.
    for (int c : counts)
        if (c < 0 || c > 1 << 24) return "a count out of range";
    if (h.polyCount < 1 || h.polyCount > 0xffff || h.vertCount < 3 || h.vertCount > 0xffff)
        return "polygon or vertex count out of range";
    if (h.maxLinkCount < 1) return "no room for links";
    if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "off-mesh links are not supported";
    // Detail meshes are looked up by polygon index, in the loop below as in Detour, so the two
    // arrays must be equally long.
    if (h.detailMeshCount != h.polyCount) return "detail meshes do not match the polygons";
    // A binary tree with one leaf per polygon has 2n - 1 nodes, so 10 polygons need 19 and 20 are
    // allowed.
    if (h.bvNodeCount > 2 * h.polyCount) return "too many tree nodes";
    if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
        h.bmin[2] > h.bmax[2])
        return "bad bounds";
    const float agent[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb};
    if (!finite(agent, 3)) return "bad agent size";
    // The negated comparison refuses zero, negatives and NaN; isfinite adds infinity.
    if (!(h.bvQuantFactor > 0) || !std::isfinite(h.bvQuantFactor)) return "bad tree quantisation";
    // Tree nodes store their bounds as unsigned 16-bit numbers, so the extent times the factor
    // must fit: 10,000 at factor 4 gives 40,000 and passes, 20,000 gives 80,000 and is refused.
    for (int k = 0; k < 3; ++k)
        if ((h.bmax[k] - h.bmin[k]) * h.bvQuantFactor > 65535.0f) return "tree quantisation overflows";
    const TileLayout layout = layoutOf(h);
    // An exact match puts all the array pointers taken below inside the buffer.
    if (layout.total != static_cast<std::int64_t>(size))
        return fmt::format("{} bytes where its counts call for {}", size, layout.total);

    const auto* verts = reinterpret_cast<const float*>(data + layout.verts);
    if (!finite(verts, 3 * h.vertCount)) return "a vertex is not a finite number";
    const auto* detailVerts = reinterpret_cast<const float*>(data + layout.detailVerts);
    if (!finite(detailVerts, 3 * h.detailVertCount)) return "a detail vertex is not a finite number";
    const auto* polys = reinterpret_cast<const dtPoly*>(data + layout.polys);
    const auto* details = reinterpret_cast<const dtPolyDetail*>(data + layout.detailMeshes);
    const auto* detailTris = data + layout.detailTris;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly& p = polys[i];
        // dtPoly has DT_VERTS_PER_POLYGON slots for corners and neighbours, so this has to come
        // before the corner loop.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
            return fmt::format("polygon {} has {} corners", i, p.vertCount);
        if (p.getType() != DT_POLYTYPE_GROUND) return fmt::format("polygon {} is not ground", i);
        for (int j = 0; j < p.vertCount; ++j) {
            if (p.verts[j] >= h.vertCount) return fmt::format("polygon {} names vertex {}", i, p.verts[j]);
            // Neighbours inside the tile are stored as index + 1, with 0 for none: of 10 polygons,
            // 10 names the last one and 11 is refused. With DT_EXT_LINK set the edge lies on the
            // tile's border, and the low byte is a side from 0 to 7.
            const unsigned short n = p.neis[j];
            if (n & DT_EXT_LINK) {
                if ((n & 0xff) > 7) return fmt::format("polygon {} has a bad tile side", i);
            } else if (n > h.polyCount) {
                return fmt::format("polygon {} names neighbour {}", i, n - 1);
            }
        }
        const dtPolyDetail& d = details[i];
        // The bases are unsigned 32-bit values, so the sums are made in 64 bits; a base near 2^32
        // would otherwise wrap round to a small number and pass.
        if (std::int64_t{d.vertBase} + d.vertCount > h.detailVertCount ||
            std::int64_t{d.triBase} + d.triCount > h.detailTriCount)
            return fmt::format("detail mesh {} runs past its arrays", i);
        // Detour's nearest-point search walks the detail edges on the polygon's outline and assumes
        // it finds one.
        constexpr int kAnyOutlineEdge =
            DT_DETAIL_EDGE_BOUNDARY | (DT_DETAIL_EDGE_BOUNDARY << 2) | (DT_DETAIL_EDGE_BOUNDARY << 4);
        bool outline = false;
        for (int t = 0; t < d.triCount; ++t) {
            // Four bytes per triangle: three corner indices, then the edge flags. Indices below
            // p.vertCount mean the polygon's own corners and the rest its detail vertices, so 5
            // corners and 2 detail vertices allow 0 to 6.
            const unsigned char* tri = detailTris + 4 * (std::size_t{d.triBase} + t);
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= p.vertCount + d.vertCount)
                    return fmt::format("detail mesh {} names a missing vertex", i);
            // The flags take two bits per edge, hence the shifts of 0, 2 and 4 in the mask. One
            // outline edge in one triangle is enough; a detail mesh without triangles leaves this
            // false and is refused.
            outline = outline || (tri[3] & kAnyOutlineEdge) != 0;
        }
        if (!outline) return fmt::format("detail mesh {} has no edge on its polygon's outline", i);
    }
    const auto* nodes = reinterpret_cast<const dtBVNode*>(data + layout.bvTree);
    for (int i = 0; i < h.bvNodeCount; ++i) {
        // A leaf holds a polygon index. An inner node holds a negative number, the count of nodes
        // to skip when its box is missed, so its size is limited by the node count instead.
        const int index = nodes[i].i;
        if (index >= h.polyCount || index == INT_MIN || -std::int64_t{index} > h.bvNodeCount)
            return fmt::format("tree node {} is out of range", i);
    }
    return {};
}

// Shared by readHeader and load, so both accept the same headers. On failure `header` and `origin`
// may be partly filled.
bool readHeaderFields(NavByteReader& r, NavMeshHeader& header, Vec3& origin, std::string& error) {
    std::span<const std::uint8_t> magic;
    if (!r.bytes(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0) {
        error = "not a baked navigation mesh (wrong magic)";
        return false;
    }
    if (!r.u32(header.version)) {
        error = "truncated header";
        return false;
    }
    // Tested before the other fields are read, since another version may arrange them differently.
    if (header.version != NavMesh::kFileVersion) {
        error = fmt::format("baked navigation mesh version {}, this game reads version {}", header.version,
                            NavMesh::kFileVersion);
        return false;
    }
    if (!r.u64(header.sourceHash) || !readNavSettings(r, header.settings) || !r.f32(origin.x) ||
        !r.f32(origin.y) || !r.f32(origin.z) || !r.u32(header.tileCount)) {
        error = "truncated header";
        return false;
    }
    if (std::string problem = navSettingsProblem(header.settings); !problem.empty()) {
        error = "bad settings in the header: " + problem;
        return false;
    }
    // Relies on Vec3 keeping x, y and z as adjacent floats.
    if (!finite(&origin.x, 3)) {
        error = "bad origin in the header";
        return false;
    }
    // A tile needs 4 bytes for its size and at least a 100-byte Detour header, so 1,000 remaining
    // bytes allow 1000 / 104 = 9 tiles. This also ties the reserve in load to the real input
    // length.
    if (header.tileCount == 0 || header.tileCount > r.remaining() / (4 + sizeof(dtMeshHeader))) {
        error = fmt::format("{} tiles cannot fit the {} bytes that follow the header", header.tileCount,
                            r.remaining());
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> NavMesh::serialise() const {
    const dtNavMesh& mesh = *mesh_;
    std::size_t size = 128;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        size += 4 + static_cast<std::size_t>(mesh.getTile(i)->dataSize);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    NavByteWriter w(out);
    w.bytes(kMagic);
    w.u32(kFileVersion);
    w.u64(sourceHash_);
    writeNavSettings(w, settings_);
    const float* orig = mesh.getParams()->orig;
    for (int k = 0; k < 3; ++k) w.f32(orig[k]);
    // Must equal the number of tiles written below; otherwise load runs out of data or reports
    // stray bytes.
    w.u32(static_cast<std::uint32_t>(tileCount()));
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile->header) continue;
        w.u32(static_cast<std::uint32_t>(tile->dataSize));
        // The data goes out as it lies in memory, so it follows the platform's byte order and
        // struct layout.
        w.bytes({tile->data, static_cast<std::size_t>(tile->dataSize)});
    }
    return out;
}

// Leaves the tiles unread, which makes it a cheap way to compare hashes. The span must still hold
// the whole file, because the tile count is checked against the bytes after the header.
bool NavMesh::readHeader(std::span<const std::uint8_t> bytes, NavMeshHeader& header, std::string& error) {
    NavByteReader r(bytes);
    Vec3 origin;
    return readHeaderFields(r, header, origin, error);
}

std::unique_ptr<NavMesh> NavMesh::load(std::span<const std::uint8_t> bytes, std::string& error) {
    NavByteReader r(bytes);
    NavMeshHeader header;
    Vec3 origin;
    if (!readHeaderFields(r, header, origin, error)) return nullptr;
    std::vector<NavTileData> tiles;
    tiles.reserve(header.tileCount);
    for (std::uint32_t i = 0; i < header.tileCount; ++i) {
        std::uint32_t size = 0;
        std::span<const std::uint8_t> payload;
        if (!r.u32(size) || !r.bytes(size, payload)) {
            error = fmt::format("tile {} of {} is cut short", i + 1, header.tileCount);
            return nullptr;
        }
        // Detour reads its arrays in place, so the tile goes into an aligned buffer before the checks.
        NavTileData tile;
        // Tile sizes are kept as int, so this has to precede the cast below.
        if (size > INT_MAX) {
            error = fmt::format("tile {}: {} bytes is too large", i + 1, size);
            return nullptr;
        }
        // Asking for at least one byte lets a null result mean a failed allocation; tileProblem
        // then refuses the empty tile.
        tile.data.reset(static_cast<unsigned char*>(dtAlloc(std::max<std::size_t>(size, 1), DT_ALLOC_PERM)));
        tile.size = static_cast<int>(size);
        if (!tile.data) {
            error = fmt::format("tile {}: no memory for {} bytes", i + 1, size);
            return nullptr;
        }
        if (size) std::memcpy(tile.data.get(), payload.data(), size);
        if (std::string problem = tileProblem(tile.data.get(), size); !problem.empty()) {
            error = fmt::format("tile {} of {}: {}", i + 1, header.tileCount, problem);
            return nullptr;
        }
        tiles.push_back(std::move(tile));
    }
    if (r.remaining() != 0) {
        error = fmt::format("{} stray bytes after the last tile", r.remaining());
        return nullptr;
    }
    // Cells per tile times the cell size: 64 cells of 0.25 make a tile 16 wide.
    const float tileWidth = static_cast<float>(header.settings.tileSize) * header.settings.cellSize;
    dtNavMesh* mesh = assembleNavMesh(origin, tileWidth, tiles, error);
    if (!mesh) return nullptr;
    return std::unique_ptr<NavMesh>(new NavMesh(mesh, header.sourceHash, header.settings));
}

bool NavMesh::save(const std::filesystem::path& file, std::string& error) const {
    return writeFileReplacing(file, serialise(), error);
}

std::unique_ptr<NavMesh> NavMesh::loadFile(const std::filesystem::path& file, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(file, bytes, error)) return nullptr;
    auto mesh = load(bytes, error);
    // Messages from load do not know the file, so its path is put in front here; a read error is
    // passed on as it came.
    if (!mesh) error = file.string() + ": " + error;
    return mesh;
}
