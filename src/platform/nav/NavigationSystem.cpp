/*
 * Answers walking queries by wrapping a Detour query object around the current mesh. setMesh comes
 * first: it replaces the mesh, rebuilds the query and bounds, and drops whatever was derived from
 * the old mesh. Point and route queries pass through searchBox, which refuses unusable input and
 * limits the search, and then let Detour find polygons that match the area mask. Random points
 * take another way: triangulation() flattens the mesh, cumulativeAreas() sums its triangle areas
 * per mask, and randomPointFrom() picks from those sums. Both results are made on first use and
 * kept until the next setMesh, even by calls that look like plain reads.
 */
#include "platform/nav/NavigationSystem.h"

#include "platform/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSearchNodes = 16384;  // A* nodes; enough for a route across a city
constexpr int kMaxPathPolygons = 4096;
constexpr int kMaxCorners = 1024;
constexpr float kLargestCoordinate = 1e6f;  // metres; points beyond are refused, not searched

// The finite test also turns away NaN.
bool usable(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) &&
           std::abs(p.x) < kLargestCoordinate && std::abs(p.y) < kLargestCoordinate &&
           std::abs(p.z) < kLargestCoordinate;
}

// Detour compares these bits with a polygon's flags, not with its area number, so the baked
// polygons must carry navAreaBit(area) as flags: area 2 needs flag 2. A mask of 0 lets no polygon
// through.
dtQueryFilter filterFor(NavAreaMask mask) {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(mask & kAllNavAreas));
    filter.setExcludeFlags(0);
    return filter;
}

Vec3 toVec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// Detour allocates the query with its own allocator, so the pointer carries Detour's matching free
// function as deleter.
NavigationSystem::NavigationSystem(std::filesystem::path cacheDirectory)
    : cacheDirectory_(std::move(cacheDirectory)), query_(nullptr, dtFreeNavMeshQuery) {}

NavigationSystem::~NavigationSystem() = default;

// The query goes before the mesh because it holds a plain pointer into it. References handed out
// by triangulation() stop being valid here.
void NavigationSystem::setMesh(std::shared_ptr<const NavMesh> mesh) {
    query_.reset();
    triangulation_.reset();
    cumulative_.clear();
    boundsMin_ = boundsMax_ = Vec3(0);
    mesh_ = std::move(mesh);
    if (!mesh_) return;
    query_.reset(dtAllocNavMeshQuery());
    if (!query_ || dtStatusFailed(query_->init(&mesh_->detour(), kSearchNodes))) {
        // A query that cannot start leaves the system as if no mesh had been set, so mesh() never
        // returns a surface that cannot be searched.
        query_.reset();
        mesh_.reset();
        return;
    }
    // The box of the vertices, not of the tiles: the last tiles reach past the surface.
    const dtNavMesh& m = mesh_->detour();
    // The first vertex sets both corners; otherwise the zero they start from would be pulled into
    // the box of a surface far from the origin.
    bool first = true;
    const auto extend = [&](const float* v) {
        boundsMin_ = first ? toVec(v) : glm::min(boundsMin_, toVec(v));
        boundsMax_ = first ? toVec(v) : glm::max(boundsMax_, toVec(v));
        first = false;
    };
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        // getMaxTiles counts slots, not loaded tiles; an unused slot has no header.
        if (!tile->header) continue;
        for (int v = 0; v < tile->header->vertCount; ++v) extend(&tile->verts[3 * v]);
        for (int v = 0; v < tile->header->detailVertCount; ++v) extend(&tile->detailVerts[3 * v]);
    }
}

bool NavigationSystem::searchBox(const Vec3& point, float& halfExtent) const {
    // Written as a negated comparison so that a NaN extent is refused along with zero and negative
    // ones.
    if (!query_ || !usable(point) || !(halfExtent > 0)) return false;
    // The box must reach the surface's box; no point searching further than across it.
    const Vec3 gap = glm::max(glm::max(boundsMin_ - point, point - boundsMax_), Vec3(0));
    // On a surface spanning x from 0 to 100, a point at x = -3 has a gap of 3, so an extent of 2
    // finds nothing and Detour is not asked.
    if (gap.x > halfExtent || gap.y > halfExtent || gap.z > halfExtent) return false;
    const Vec3 far = glm::max(glm::abs(point - boundsMin_), glm::abs(point - boundsMax_));
    // The farthest side of the surface limits the box, with a metre to spare. In the same example,
    // if x is the widest reach, an extent of 5000 shrinks to 104 without losing a polygon.
    halfExtent = std::min(halfExtent, std::max({far.x, far.y, far.z}) + 1.0f);
    return true;
}

std::optional<NavHit> NavigationSystem::nearestPoint(const Vec3& point, float maxDistance, NavAreaMask mask) {
    float extent = maxDistance;
    if (!searchBox(point, extent)) return std::nullopt;
    const dtQueryFilter filter = filterFor(mask);
    const float extents[3] = {extent, extent, extent};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero reference when no polygon is in the box, so both have to
    // be checked.
    if (dtStatusFailed(query_->findNearestPoly(&point.x, extents, &filter, &ref, nearest)) || !ref)
        return std::nullopt;
    NavHit hit;
    hit.position = toVec(nearest);
    hit.distance = glm::distance(point, hit.position);
    // A box of extent 2 reaches about 3.46 m at its corners, so the real distance is compared with
    // the caller's limit, not with the shrunken extent.
    if (hit.distance > maxDistance) return std::nullopt;  // in the box, outside the sphere
    unsigned char area = 0;
    mesh_->detour().getPolyArea(ref, &area);
    hit.area = area;
    return hit;
}

// Works in stages: snap both ends to polygons, search for a corridor of polygons between them,
// then pull a straight path through that corridor. Each early return hands back the default path,
// which is Invalid and has no corners.
NavPath NavigationSystem::findPath(const Vec3& from, const Vec3& to, NavAreaMask mask, float snapDistance) {
    NavPath path;
    float startExtent = snapDistance, endExtent = snapDistance;
    if (!searchBox(from, startExtent) || !searchBox(to, endExtent)) return path;
    const dtQueryFilter filter = filterFor(mask);
    const float startBox[3] = {startExtent, startExtent, startExtent};
    const float endBox[3] = {endExtent, endExtent, endExtent};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (dtStatusFailed(query_->findNearestPoly(&from.x, startBox, &filter, &startRef, start)) || !startRef ||
        dtStatusFailed(query_->findNearestPoly(&to.x, endBox, &filter, &endRef, end)) || !endRef)
        return path;

    std::vector<dtPolyRef> polys(kMaxPathPolygons);
    int polyCount = 0;
    const dtStatus status =
        query_->findPath(startRef, endRef, start, end, &filter, polys.data(), &polyCount, kMaxPathPolygons);
    if (dtStatusFailed(status) || polyCount == 0) return path;
    // Detour also succeeds when it only gets near the goal, so the last polygon tells whether it
    // arrived. A corridor cut off at kMaxPathPolygons likewise ends short of endRef.
    const bool reached = polys[static_cast<std::size_t>(polyCount - 1)] == endRef;
    if (!reached) {
        // Walk to the point of the last reachable polygon nearest to the destination.
        float closest[3];
        if (dtStatusFailed(query_->closestPointOnPoly(polys[static_cast<std::size_t>(polyCount - 1)], end,
                                                      closest, nullptr)))
            return path;
        // The straight path has to end inside the corridor, so the end point is moved onto its
        // last polygon.
        std::copy(closest, closest + 3, end);
    }
    std::vector<float> corners(3 * kMaxCorners);
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(start, end, polys.data(), polyCount, corners.data(), nullptr,
                                                nullptr, &cornerCount, kMaxCorners)) ||
        cornerCount == 0)
        return path;
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(toVec(&corners[3 * static_cast<std::size_t>(i)]));
    // Partial is a detail bit that Detour sets on a successful status, which is why the failure
    // test above does not catch it.
    path.status = reached && !dtStatusDetail(status, DT_PARTIAL_RESULT) ? NavPathStatus::Complete
                                                                        : NavPathStatus::Partial;
    return path;
}

// An empty result is cached too. It stays until setMesh resets it, so calling this before a mesh
// is set does no harm later.
const NavTriangulation& NavigationSystem::triangulation() {
    if (triangulation_) return *triangulation_;
    triangulation_.emplace();
    if (!mesh_) return *triangulation_;
    NavTriangulation& out = *triangulation_;
    const dtNavMesh& m = mesh_->detour();
    for (int i = 0; i < m.getMaxTiles(); ++i) {
        const dtMeshTile* tile = m.getTile(i);
        if (!tile->header) continue;
        // Polygon corner indices count from the start of their tile, so each tile's offset in the
        // joint vertex list is added to them.
        const auto tileBase = static_cast<std::uint32_t>(out.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v) out.vertices.push_back(toVec(&tile->verts[3 * v]));
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            const dtPolyDetail& detail = tile->detailMeshes[p];
            const auto detailBase = static_cast<std::uint32_t>(out.vertices.size());
            for (int v = 0; v < detail.vertCount; ++v)
                out.vertices.push_back(
                    toVec(&tile->detailVerts[3 * (detail.vertBase + static_cast<unsigned>(v))]));
            for (int t = 0; t < detail.triCount; ++t) {
                // Four bytes per triangle: three corner indices and a flags byte that is not
                // needed here.
                const unsigned char* tri = &tile->detailTris[4 * (detail.triBase + static_cast<unsigned>(t))];
                // Detail indices below the polygon's vertex count name its own corners; higher
                // ones name extra height vertices. With 4 corners, index 2 is the polygon's third
                // corner and index 5 is detailBase + 1.
                for (int k = 0; k < 3; ++k)
                    out.indices.push_back(tri[k] < poly.vertCount ? tileBase + poly.verts[tri[k]]
                                                                  : detailBase + (tri[k] - poly.vertCount));
                out.areas.push_back(poly.getArea());
            }
        }
    }
    return out;
}

// Gives one running sum per triangle, in triangulation order. Masked-out triangles repeat the
// previous sum to keep the positions aligned: areas of 2, 9 (masked out) and 3 give 2, 2, 5.
const std::vector<float>& NavigationSystem::cumulativeAreas(NavAreaMask mask) {
    auto found = cumulative_.find(mask);
    if (found != cumulative_.end()) return found->second;
    const NavTriangulation& t = triangulation();
    std::vector<float> sums;
    sums.reserve(t.areas.size());
    // Summed in double, so small triangles are not lost to rounding against a large total.
    double sum = 0;
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        if (navAreaBit(t.areas[i]) & mask) {
            const Vec3& a = t.vertices[t.indices[3 * i]];
            sum += 0.5 * glm::length(glm::cross(t.vertices[t.indices[3 * i + 1]] - a,
                                                t.vertices[t.indices[3 * i + 2]] - a));
        }
        sums.push_back(static_cast<float>(sum));
    }
    return cumulative_.emplace(mask, std::move(sums)).first->second;
}

// With sums 2, 2, 5, a pick of 0.2 gives target 1 and triangle 0; a pick of 0.5 gives 2.5 and
// triangle 2. The masked-out triangle 1 cannot be chosen, as its sum does not rise.
std::optional<NavHit> NavigationSystem::randomPointFrom(float pick, float a, float b, NavAreaMask mask) {
    const std::vector<float>& sums = cumulativeAreas(mask);
    if (sums.empty() || !(sums.back() > 0)) return std::nullopt;
    const float target = std::clamp(pick, 0.0f, 1.0f) * sums.back();
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(sums.begin(), sums.end(), target) - sums.begin());
    // A pick of 1 makes the target equal the total, and upper_bound then returns the end.
    i = std::min(i, sums.size() - 1);
    // upper_bound can land on a zero-area or masked-out triangle only at the very end; step back.
    while (i > 0 && sums[i] == sums[i - 1]) --i;
    // Filled whenever sums exist: cumulativeAreas builds the triangulation first, and setMesh
    // clears the two together.
    const NavTriangulation& t = *triangulation_;
    // r is how far the point lies from p0 towards the opposite edge. The area covered grows with r
    // squared, so the root keeps the spread even: a = 0.25 gives r = 0.5, the half-way line that
    // cuts off a quarter of the triangle. Without it, points would crowd around p0.
    const float r = std::sqrt(std::clamp(a, 0.0f, 1.0f)), s = std::clamp(b, 0.0f, 1.0f);
    const Vec3& p0 = t.vertices[t.indices[3 * i]];
    const Vec3& p1 = t.vertices[t.indices[3 * i + 1]];
    const Vec3& p2 = t.vertices[t.indices[3 * i + 2]];
    NavHit hit;
    hit.position = (1 - r) * p0 + r * (1 - s) * p1 + r * s * p2;
    hit.area = t.areas[i];
    return hit;
}
