/*
 * Turns flat polygons into triangles with normals, texture coordinates and colours, appended to a
 * mesh part. Callers may give corners in either winding: a point on the inner side decides which
 * way the face looks, and the corners are reordered to match. Normal, winding and the area test
 * rest on the same Newell sum.
 */
#include "Faces.h"

#include <glm/geometric.hpp>

namespace carmesh {

namespace {

Vec3 centreOf(const std::vector<Vec3>& corners) {
    Vec3 c{0};
    for (const Vec3& v : corners) c += v;
    return c / static_cast<float>(corners.size());
}

// Newell's normal: stable for slightly bent or nearly degenerate quads.
Vec3 newell(const std::vector<Vec3>& corners) {
    // The length comes out as twice the area, so a unit square gives 2, and the direction follows
    // the winding.
    Vec3 n{0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % corners.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

}  // namespace

Vec3 outwardNormal(const std::vector<Vec3>& corners, const Vec3& inside) {
    Vec3 n = newell(corners);
    const float len = glm::length(n);
    // Too small an area to give a direction, so up stands in; polygon() drops such faces before
    // asking.
    if (len < 1e-9f) return {0, 1, 0};
    n /= len;
    return glm::dot(n, centreOf(corners) - inside) < 0 ? -n : n;
}

void polygon(MeshPart& p, const std::vector<Vec3>& given, const Vec3& inside, Color tint) {
    // Corners that coincide (a ring's inner edge at the centre) would leave no direction for the
    // texture space.
    std::vector<Vec3> corners;
    // A quad whose first two corners meet at the axle keeps three corners here and becomes one
    // triangle.
    for (const Vec3& v : given)
        if (corners.empty() || glm::length(v - corners.back()) > 1e-6f) corners.push_back(v);
    while (corners.size() > 1 && glm::length(corners.front() - corners.back()) <= 1e-6f) corners.pop_back();
    if (corners.size() < 3 || glm::length(newell(corners)) < 1e-9f) return;
    const Vec3 n = outwardNormal(corners, inside);
    std::vector<Vec3> ordered = corners;
    // Reverses corners that run against the normal, so the triangles' winding agrees with it.
    if (glm::dot(newell(corners), n) < 0) ordered.assign(corners.rbegin(), corners.rend());
    const auto base = static_cast<std::uint32_t>(p.positions.size());
    // Texture space: metres along the first edge and across it.
    const Vec3 e = glm::normalize(ordered[1] - ordered[0]);
    const Vec3 f = glm::cross(n, e);
    for (const Vec3& v : ordered) {
        p.positions.push_back(v);
        p.normals.push_back(n);
        p.uv.push_back({glm::dot(v - ordered[0], e), glm::dot(v - ordered[0], f)});
        p.colors.push_back(tint);
    }
    // Indices count from base, as the part may already hold vertices. A quad gives (0, 1, 2) and
    // (0, 2, 3).
    for (std::uint32_t i = 1; i + 1 < ordered.size(); ++i)
        p.indices.insert(p.indices.end(), {base, base + i, base + i + 1});
}

void block(MeshPart& p, const Vec3& lo, const Vec3& hi, Color tint) {
    mesh::box(p, lo, hi, mesh::kAllFaces, tint);
}

std::vector<Vec3> shrunk(const std::vector<Vec3>& corners, float fraction) {
    const Vec3 c = centreOf(corners);
    std::vector<Vec3> out;
    out.reserve(corners.size());
    // A fraction of 0 keeps the corner and 1 puts it on the centre; 0.1 leaves nine tenths of the
    // size.
    for (const Vec3& v : corners) out.push_back(v + (c - v) * fraction);
    return out;
}

}  // namespace carmesh
