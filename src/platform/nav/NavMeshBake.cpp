/*
 * Turns source triangles into a tiled Detour mesh through Recast's voxel pipeline. NavMesh::bake
 * checks the settings and the source, measures the bounds, sorts the triangles into the tiles they
 * reach and runs Bake::buildTile on the tiles that have some; the packed tiles then go to
 * assembleNavMesh. Bake holds what the tiles share: the Recast configuration in cells, the context
 * that catches Recast's error text, and the grid origin and height range, which must be set before
 * the first buildTile. A failing tile ends the bake, while a tile without walkable ground is left
 * out.
 */
#include "platform/nav/NavBytes.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshInternal.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace {

// Keeps Recast's last error line for the caller's message.
class BakeContext : public rcContext {
public:
    // The base constructor turns on logging, which doLog depends on, and timing, which nothing
    // here reads.
    BakeContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
    }
};

// One deleter for the Recast types, picked by overload, so an early return in buildTile frees the
// stages built so far.
struct FreeRecast {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, FreeRecast>;

// Voxel counts from metres; the small nudge keeps 0.2 / 0.1 from flooring to 1.
int floorCells(float metres, float cell) { return static_cast<int>(std::floor(metres / cell + 1e-3f)); }
// Rounds up with the nudge the other way: a quotient of 3.0002 stays 3, while 3.01 becomes 4.
int ceilCells(float metres, float cell) { return static_cast<int>(std::ceil(metres / cell - 1e-3f)); }

// Returns an empty string for a usable source. The baking code indexes vertices and areas without
// checks of its own, so it depends on this having passed.
std::string sourceProblem(const NavSource& s) {
    if (s.indices.empty()) return "the source has no triangles";
    if (s.indices.size() % 3 != 0) return fmt::format("{} indices are not whole triangles", s.indices.size());
    if (s.areas.size() != s.triangleCount())
        return fmt::format("{} areas for {} triangles", s.areas.size(), s.triangleCount());
    // Recast takes counts and indices as int, so both must fit one.
    if (s.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        s.indices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return "the source is too large";
    for (std::size_t i = 0; i < s.indices.size(); ++i)
        if (s.indices[i] >= s.vertices.size())
            return fmt::format("index {} is {}, past the {} vertices", i, s.indices[i], s.vertices.size());
    // Area 0 is Recast's mark for unwalkable ground, so no source triangle may carry it.
    for (std::size_t i = 0; i < s.areas.size(); ++i)
        if (s.areas[i] < 1 || s.areas[i] > kMaxNavArea)
            return fmt::format("triangle {} has area {} (areas are 1..{})", i, s.areas[i], kMaxNavArea);
    // A NaN or an infinity would spoil the bounds the tile grid is derived from.
    for (const Vec3& v : s.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a vertex is not a finite number";
    return {};
}

struct Bake {
    const NavSource& source;
    const NavBakeSettings& settings;
    rcConfig config{};
    Vec3 origin{0};
    float bottom = 0, top = 0;  // metres, height range of the heightfields
    BakeContext context;

    // Converts metres to cells. Height and radius round up so the agent never gets less room than
    // it asks for; climb and edge length round down so the limits are not exceeded. With 0.2 m
    // cell height, a 1.75 m agent takes 9 cells and a 0.5 m climb 2.
    Bake(const NavSource& s, const NavBakeSettings& st) : source(s), settings(st) {
        config.cs = settings.cellSize;
        config.ch = settings.cellHeight;
        config.walkableSlopeAngle = settings.agentMaxSlope;
        config.walkableHeight = ceilCells(settings.agentHeight, settings.cellHeight);
        config.walkableClimb = floorCells(settings.agentClimb, settings.cellHeight);
        config.walkableRadius = ceilCells(settings.agentRadius, settings.cellSize);
        config.maxEdgeLen = floorCells(settings.edgeMaxLength, settings.cellSize);
        config.maxSimplificationError = settings.edgeMaxError;
        // The settings give the side of a square and Recast wants its area in cells: a side of 8
        // becomes 64.
        config.minRegionArea = settings.minRegionSize * settings.minRegionSize;
        config.mergeRegionArea = settings.mergeRegionSize * settings.mergeRegionSize;
        config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        config.tileSize = settings.tileSize;
        // Wider than the erosion radius, because erosion also eats inwards from the rim of the
        // heightfield and must not reach the tile itself. A radius of 3 cells gives a border of 6,
        // so a 64-cell tile is voxelised as 76 x 76.
        config.borderSize = config.walkableRadius + 3;  // cells of neighbouring geometry each tile sees
        config.width = config.height = config.tileSize + 2 * config.borderSize;
        // Zero tells Recast to take no extra height samples; from 0.9 cells up the distance is
        // turned into metres.
        config.detailSampleDist =
            settings.detailSampleDistance < 0.9f ? 0 : settings.cellSize * settings.detailSampleDistance;
        config.detailSampleMaxError = settings.cellHeight * settings.detailSampleMaxError;
    }

    // Width of the tile proper, without the border; neighbouring tiles meet at multiples of it.
    float tileWidth() const { return static_cast<float>(config.tileSize) * config.cs; }

    // Recast's voxel steps for one tile; an empty result is a tile with nothing walkable.
    bool buildTile(int tx, int ty, const std::vector<int>& triangles, NavTileData& out, std::string& error) {
        const float border = static_cast<float>(config.borderSize) * config.cs;
        // Detour's tile y runs along the world's z axis, so ty moves the box in z. The border
        // widens it on four sides, and the height range is shared by the tiles.
        float bmin[3] = {origin.x + tx * tileWidth() - border, bottom, origin.z + ty * tileWidth() - border};
        float bmax[3] = {origin.x + (tx + 1) * tileWidth() + border, top,
                         origin.z + (ty + 1) * tileWidth() + border};
        // Reads the vertices as one run of floats, which relies on Vec3 being three packed floats.
        const float* verts = &source.vertices[0].x;
        const int vertCount = static_cast<int>(source.vertices.size());

        std::vector<int> tris;
        std::vector<unsigned char> areas;
        tris.reserve(triangles.size() * 3);
        areas.reserve(triangles.size());
        for (int t : triangles) {
            const auto* corner = &source.indices[3 * static_cast<std::size_t>(t)];
            // The source is walking surface by definition: a triangle wound the other way round (its
            // normal facing down) is turned over rather than dropped as a ceiling.
            const Vec3 normal = glm::cross(source.vertices[corner[1]] - source.vertices[corner[0]],
                                           source.vertices[corner[2]] - source.vertices[corner[0]]);
            // Swapping the last two corners reverses the normal. A vertical triangle has y = 0 and
            // keeps its winding.
            const bool flip = normal.y < 0;
            tris.insert(tris.end(), {static_cast<int>(corner[0]), static_cast<int>(corner[flip ? 2 : 1]),
                                     static_cast<int>(corner[flip ? 1 : 2])});
            areas.push_back(source.areas[static_cast<std::size_t>(t)]);
        }
        const int triCount = static_cast<int>(areas.size());
        // Sets the area of too steep triangles to 0 in this tile's copy but leaves them in the
        // list, so they are still rasterised as obstacles.
        rcClearUnwalkableTriangles(&context, config.walkableSlopeAngle, verts, vertCount, tris.data(),
                                   triCount, areas.data());

        RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
        if (!solid ||
            !rcCreateHeightfield(&context, *solid, config.width, config.height, bmin, bmax, config.cs,
                                 config.ch) ||
            !rcRasterizeTriangles(&context, verts, vertCount, tris.data(), areas.data(), triCount, *solid,
                                  config.walkableClimb))
            return fail(error, tx, ty, "rasterising");
        // No ledge filter: the source is the walking surface alone, so each of its edges would count as
        // a ledge and lose a cell on top of the erosion by the agent's radius below.
        rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
        // Runs after the step filter, so that spans it has just made walkable are also tested for
        // headroom.
        rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

        RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
        if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb,
                                                   *solid, *compact))
            return fail(error, tx, ty, "compacting");
        // Nothing below reads the solid heightfield, so its memory is returned before the later
        // stages allocate theirs.
        solid.reset();
        // Erosion comes first so that regions cover only ground where the agent's centre may be,
        // and the distance field must exist before rcBuildRegions, which grows the regions from
        // it.
        if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact) ||
            !rcBuildDistanceField(&context, *compact) ||
            !rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea,
                            config.mergeRegionArea))
            return fail(error, tx, ty, "finding regions");

        RecastPtr<rcContourSet> contours(rcAllocContourSet());
        if (!contours ||
            !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
            return fail(error, tx, ty, "tracing outlines");
        // Returns true with out.data still null, which bake takes as nothing to add.
        if (contours->nconts == 0) return true;

        RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
        if (!polys || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys))
            return fail(error, tx, ty, "making polygons");
        RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
        // Samples heights from the compact heightfield, which therefore has to live until here.
        if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                                              config.detailSampleMaxError, *detail))
            return fail(error, tx, ty, "making the detail mesh");
        if (polys->npolys == 0) return true;
        // Polygons name their vertices by 16-bit index and 0xffff marks an unused corner, so 65534
        // vertices are the most a tile can have.
        if (polys->nverts >= 0xffff) return fail(error, tx, ty, "counting vertices (too many for a tile)");

        // Polygon flags carry the area's mask bit, so query filters select areas by mask.
        for (int i = 0; i < polys->npolys; ++i)
            polys->flags[i] = static_cast<unsigned short>(navAreaBit(polys->areas[i]));

        // Vertices stay in cell units, placed in the world by bmin, cs and ch, whereas the agent's
        // sizes are passed in metres.
        dtNavMeshCreateParams params{};
        params.verts = polys->verts;
        params.vertCount = polys->nverts;
        params.polys = polys->polys;
        params.polyAreas = polys->areas;
        params.polyFlags = polys->flags;
        params.polyCount = polys->npolys;
        params.nvp = polys->nvp;
        params.detailMeshes = detail->meshes;
        params.detailVerts = detail->verts;
        params.detailVertsCount = detail->nverts;
        params.detailTris = detail->tris;
        params.detailTriCount = detail->ntris;
        params.walkableHeight = settings.agentHeight;
        params.walkableRadius = settings.agentRadius;
        params.walkableClimb = settings.agentClimb;
        params.tileX = tx;
        params.tileY = ty;
        params.tileLayer = 0;
        // Recast took the border off when it traced the contours, so these are the bounds of the
        // tile proper and not of the widened box.
        rcVcopy(params.bmin, polys->bmin);
        rcVcopy(params.bmax, polys->bmax);
        params.cs = config.cs;
        params.ch = config.ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) {
            error = fmt::format("tile ({}, {}): Detour could not pack its polygons", tx, ty);
            return false;
        }
        // NavTileData now owns the memory and frees it with dtFree unless assembleNavMesh passes
        // it on.
        out.data.reset(data);
        out.size = size;
        return true;
    }

    // Returns false in every case, so buildTile can report and leave in one statement.
    bool fail(std::string& error, int tx, int ty, const char* step) {
        error = fmt::format("tile ({}, {}): Recast failed {}", tx, ty, step);
        if (!context.lastError.empty()) error += ": " + context.lastError;
        return false;
    }
};

}  // namespace

std::string navSettingsProblem(const NavBakeSettings& s) {
    // Written as a negated range test so that NaN, which fails both comparisons, counts as bad.
    const auto bad = [](float v, float lo, float hi) { return !(v >= lo && v <= hi); };
    if (bad(s.cellSize, 0.01f, 10)) return fmt::format("cell size {} m is not in 0.01..10", s.cellSize);
    if (bad(s.cellHeight, 0.01f, 10)) return fmt::format("cell height {} m is not in 0.01..10", s.cellHeight);
    if (bad(s.agentRadius, 0, 100)) return fmt::format("agent radius {} m is not in 0..100", s.agentRadius);
    // The lower bound makes the agent at least one cell high; cellHeight itself has been checked
    // above.
    if (bad(s.agentHeight, s.cellHeight, 100))
        return fmt::format("agent height {} m is not between the cell height and 100", s.agentHeight);
    if (bad(s.agentClimb, 0, 100)) return fmt::format("agent climb {} m is not in 0..100", s.agentClimb);
    if (bad(s.agentMaxSlope, 0, 90))
        return fmt::format("max slope {} degrees is not in 0..90", s.agentMaxSlope);
    if (s.agentRadius / s.cellSize > 250) return "the agent radius is more than 250 cells";
    // Values in range can still make too many cells: 100 m of height in 0.01 m cells would be
    // 10000.
    if (s.agentHeight / s.cellHeight > 1000 || s.agentClimb / s.cellHeight > 1000)
        return "the agent height or climb is more than 1000 cells";
    if (s.minRegionSize < 0 || s.minRegionSize > 1000 || s.mergeRegionSize < 0 || s.mergeRegionSize > 1000)
        return "region sizes are not in 0..1000 cells";
    if (bad(s.edgeMaxLength, 0, 1000)) return "the edge length is not in 0..1000 m";
    if (bad(s.edgeMaxError, 0.1f, 100)) return "the edge error is not in 0.1..100 cells";
    if (bad(s.detailSampleDistance, 0, 1000) || bad(s.detailSampleMaxError, 0, 1000))
        return "the detail sampling is not in 0..1000 cells";
    if (s.tileSize < 16 || s.tileSize > 4096)
        return fmt::format("tile size {} is not in 16..4096", s.tileSize);
    return {};
}

std::unique_ptr<NavMesh> NavMesh::bake(const NavSource& source, const NavBakeSettings& settings,
                                       std::uint64_t sourceHash, std::string& error) {
    // Both checks come before Bake is made, since its constructor divides by the cell sizes.
    if (std::string problem = navSettingsProblem(settings); !problem.empty()) {
        error = "bad bake settings: " + problem;
        return nullptr;
    }
    if (std::string problem = sourceProblem(source); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    Bake bake(source, settings);
    // Starting from reversed extremes lets the first vertex set both bounds. Vertices that no
    // triangle uses count as well.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& v : source.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bake.origin = lo;
    bake.bottom = lo.y;
    bake.top = hi.y + settings.agentHeight;  // room above the highest floor for the headroom check
    const float tileWidth = bake.tileWidth();
    // The small addition tips an exact multiple over: 100 m in 25 m tiles gives 5 columns, so a
    // vertex on the far edge still falls inside the grid, and an extent of 0 gives 1.
    const double columns = std::ceil((hi.x - lo.x) / tileWidth + 1e-6);
    const double rows = std::ceil((hi.z - lo.z) / tileWidth + 1e-6);
    // Compared as doubles, so a huge surface is refused before anything is cast to int; afterwards
    // tilesX * tilesZ is at most 65536.
    if (columns * rows > 1 << 16 || (hi.y - lo.y) / settings.cellHeight > 30000) {
        error = fmt::format("the surface ({:.0f} x {:.1f} x {:.0f} m) is too large for these cells and tiles",
                            hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        return nullptr;
    }
    const int tilesX = std::max(1, static_cast<int>(columns));
    const int tilesZ = std::max(1, static_cast<int>(rows));

    // Each tile sees the triangles that reach into it or its border.
    std::vector<std::vector<int>> binned(static_cast<std::size_t>(tilesX * tilesZ));
    const float border = static_cast<float>(bake.config.borderSize) * settings.cellSize;
    for (std::size_t t = 0; t < source.triangleCount(); ++t) {
        const Vec3& a = source.vertices[source.indices[3 * t]];
        const Vec3& b = source.vertices[source.indices[3 * t + 1]];
        const Vec3& c = source.vertices[source.indices[3 * t + 2]];
        // Measured from lo, as the grid is. With 20 m tiles and a 1 m border, a triangle from 18.5
        // to 19.5 m goes into columns 0 and 1, because the second tile sees it in its border.
        const Vec3 tlo = glm::min(a, glm::min(b, c)) - lo, thi = glm::max(a, glm::max(b, c)) - lo;
        // Clamped because the border can reach past the grid, to column -1 for instance.
        const int x0 = std::clamp(static_cast<int>(std::floor((tlo.x - border) / tileWidth)), 0, tilesX - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((thi.x + border) / tileWidth)), 0, tilesX - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((tlo.z - border) / tileWidth)), 0, tilesZ - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((thi.z + border) / tileWidth)), 0, tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                binned[static_cast<std::size_t>(z * tilesX + x)].push_back(static_cast<int>(t));
    }

    std::vector<NavTileData> tiles;
    for (int z = 0; z < tilesZ; ++z) {
        for (int x = 0; x < tilesX; ++x) {
            const auto& triangles = binned[static_cast<std::size_t>(z * tilesX + x)];
            if (triangles.empty()) continue;
            NavTileData tile;
            // Tiles finished so far are freed with the vector on this return.
            if (!bake.buildTile(x, z, triangles, tile, error)) return nullptr;
            if (tile.data) tiles.push_back(std::move(tile));
        }
    }
    if (tiles.empty()) {
        error = "nothing of the source is walkable with these settings";
        return nullptr;
    }
    // The same origin and tile width that buildTile placed its boxes by; with others, Detour would
    // look for a point's polygons in the wrong tile.
    dtNavMesh* mesh = assembleNavMesh(lo, tileWidth, tiles, error);
    if (!mesh) return nullptr;
    // Plain new because the constructor is private and make_unique cannot reach it; the NavMesh
    // takes over the raw mesh pointer.
    return std::unique_ptr<NavMesh>(new NavMesh(mesh, sourceHash, settings));
}
