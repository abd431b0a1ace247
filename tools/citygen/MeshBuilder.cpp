/*
 * Builds flat-shaded geometry by appending faces to the part of one material. The shapes in the
 * mesh namespace compute corner points and pass them to quad() or triangle(), which derive the
 * normal and the uv from those corners and store them through vertex(). Faces share no vertices,
 * so each keeps its own normal and its edges stay hard. The order of the corners decides which
 * side is the front, counter-clockwise being outward.
 */
#include "MeshBuilder.h"

#include <glm/geometric.hpp>

// Looks at the indices rather than at the number of parts, because part() creates an empty entry
// for a material that is merely asked for.
bool MeshBuilder::empty() const {
    for (const auto& [material, part] : parts_)
        if (!part.indices.empty()) return false;
    return true;
}

std::size_t MeshBuilder::vertexCount() const {
    std::size_t n = 0;
    for (const auto& [material, part] : parts_) n += part.positions.size();
    return n;
}

// `to` must be another builder, since one part is read while the other grows. A material this mesh
// lacks is ignored and creates no part in `to`.
void MeshBuilder::moveTo(const std::string& material, MeshBuilder& to) {
    const auto it = parts_.find(material);
    if (it == parts_.end()) return;
    MeshPart& from = it->second;
    MeshPart& into = to.part(material);
    // Taken before the positions are appended: if `into` already holds 8 vertices, index 2 of the
    // moved part becomes 10.
    const auto base = static_cast<std::uint32_t>(into.positions.size());
    into.positions.insert(into.positions.end(), from.positions.begin(), from.positions.end());
    into.normals.insert(into.normals.end(), from.normals.begin(), from.normals.end());
    into.uv.insert(into.uv.end(), from.uv.begin(), from.uv.end());
    into.colors.insert(into.colors.end(), from.colors.begin(), from.colors.end());
    for (std::uint32_t i : from.indices) into.indices.push_back(base + i);
    parts_.erase(it);
}

// Yaw 0 gives forward +z and right +x; yaw 90 gives forward +x and right -z. Right, up and forward
// stay a right-handed set, so mapping through the frame never mirrors a face or flips its winding.
Frame Frame::yawed(const Vec3& origin, float yawDegrees) {
    const float a = yawDegrees * math::kDeg2Rad;
    Frame f;
    f.origin = origin;
    f.forward = {std::sin(a), 0, std::cos(a)};
    f.right = {std::cos(a), 0, -std::sin(a)};
    return f;
}

namespace mesh {

namespace {

// The four arrays grow together, so one index is valid in all of them. uv is stored whether or not
// the builder wants it written.
std::uint32_t vertex(MeshPart& p, const Vec3& pos, const Vec3& n, const Vec2& uv, Color tint) {
    p.positions.push_back(pos);
    p.normals.push_back(n);
    p.uv.push_back(uv);
    p.colors.push_back(tint);
    return static_cast<std::uint32_t>(p.positions.size() - 1);
}

// The corners must not lie on one line, or the normalisation divides by zero. u is measured along
// a->b and v at right angles to it: for a (0,0,0), b (4,0,0), c (1,3,0) the uv are (0,0), (4,0)
// and (1,3).
void triangle(MeshPart& p, const Vec3& a, const Vec3& b, const Vec3& c, Color tint) {
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const float ab = glm::length(b - a);
    const std::uint32_t i0 = vertex(p, a, n, {0, 0}, tint);
    const std::uint32_t i1 = vertex(p, b, n, {ab, 0}, tint);
    const Vec3 e = glm::normalize(b - a);
    const std::uint32_t i2 = vertex(p, c, n, {glm::dot(c - a, e), glm::length(glm::cross(c - a, e))}, tint);
    p.indices.insert(p.indices.end(), {i0, i1, i2});
}

}  // namespace

void quad(MeshPart& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, Color tint) {
    // Only a, b and d define the plane, so c has to lie in it and a must differ from both b and d.
    const Vec3 n = glm::normalize(glm::cross(b - a, d - a));
    const float u = glm::length(b - a);
    const float v = glm::length(d - a);
    const std::uint32_t i0 = vertex(p, a, n, {0, 0}, tint);
    const std::uint32_t i1 = vertex(p, b, n, {u, 0}, tint);
    // c gets the uv of a rectangle's corner, so on a tapering face the texture is stretched to
    // fit.
    const std::uint32_t i2 = vertex(p, c, n, {u, v}, tint);
    const std::uint32_t i3 = vertex(p, d, n, {0, v}, tint);
    p.indices.insert(p.indices.end(), {i0, i1, i2, i0, i2, i3});
}

void flat(MeshPart& p, float x0, float z0, float x1, float z1, float y, Color tint, bool up) {
    // An empty or reversed rectangle adds nothing, so callers may pass a strip that has shrunk to
    // zero.
    if (x1 <= x0 || z1 <= z0) return;
    if (up)
        quad(p, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}, tint);
    else
        quad(p, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, tint);
}

// `lo` must be below `hi` on each axis, otherwise the faces turn inward. On the four sides u runs
// horizontally and v upwards from the lower edge.
void box(MeshPart& p, const Frame& f, const Vec3& lo, const Vec3& hi, unsigned faces, Color tint) {
    auto at = [&](float x, float y, float z) { return f.map({x, y, z}); };
    const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    if (faces & kPosZ) quad(p, at(x0, y0, z1), at(x1, y0, z1), at(x1, y1, z1), at(x0, y1, z1), tint);
    if (faces & kNegZ) quad(p, at(x1, y0, z0), at(x0, y0, z0), at(x0, y1, z0), at(x1, y1, z0), tint);
    if (faces & kPosX) quad(p, at(x1, y0, z1), at(x1, y0, z0), at(x1, y1, z0), at(x1, y1, z1), tint);
    if (faces & kNegX) quad(p, at(x0, y0, z0), at(x0, y0, z1), at(x0, y1, z1), at(x0, y1, z0), tint);
    if (faces & kPosY) quad(p, at(x0, y1, z1), at(x1, y1, z1), at(x1, y1, z0), at(x0, y1, z0), tint);
    if (faces & kNegY) quad(p, at(x0, y0, z0), at(x1, y0, z0), at(x1, y0, z1), at(x0, y0, z1), tint);
}

void box(MeshPart& p, const Vec3& lo, const Vec3& hi, unsigned faces, Color tint) {
    box(p, Frame{}, lo, hi, faces, tint);
}

// Angles run from +z towards +x, which makes the sides face outward. Only the top gets a cap; the
// base stays open. With 8 segments, a capped cylinder has 8 * 4 + 8 * 3 = 56 vertices and a
// pointed cone 24.
void cylinder(MeshPart& p, const Vec3& base, float radius, float topRadius, float height, int segments,
              bool caps, Color tint) {
    const Vec3 top = base + Vec3(0, height, 0);
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2 * math::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        // Near zero the two upper corners meet, and a quad would contain a triangle without area.
        if (topRadius > 0.001f)
            quad(p, base + d0 * radius, base + d1 * radius, top + d1 * topRadius, top + d0 * topRadius, tint);
        else
            triangle(p, base + d0 * radius, base + d1 * radius, top, tint);
        if (caps && topRadius > 0.001f) triangle(p, top, top + d0 * topRadius, top + d1 * topRadius, tint);
    }
}

// `scale` holds the radius along each axis. Ring 0 is the top pole, and at least 2 rings are
// needed, since one band cannot close both poles.
void sphere(MeshPart& p, const Vec3& centre, const Vec3& scale, int segments, int rings, Color tint) {
    auto at = [&](int s, int r) {
        const float th = math::kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float ph = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        return centre + Vec3(std::sin(th) * std::sin(ph), std::cos(th), std::sin(th) * std::cos(ph)) * scale;
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = at(s, r + 1), b = at(s + 1, r + 1), c = at(s + 1, r), d = at(s, r);
            // At the top c and d coincide, at the bottom a and b do, so those bands drop the
            // doubled corner.
            if (r == 0)
                triangle(p, a, b, d, tint);
            else if (r == rings - 1)
                triangle(p, a, c, d, tint);
            else
                quad(p, a, b, c, d, tint);
        }
}

// The eaves lie at lo.y, and the underside stays open. On the slopes v follows the surface: a
// footprint 8 m deep with a ridge 3 m high gives 4 m across and 3 m up, so v reaches 5.
void gable(MeshPart& p, const Vec3& lo, const Vec3& hi, float ridgeHeight, bool ridgeAlongX, Color tint) {
    const float y0 = lo.y, y1 = lo.y + ridgeHeight;
    if (ridgeAlongX) {
        const float zm = (lo.z + hi.z) * 0.5f;
        quad(p, {lo.x, y0, hi.z}, {hi.x, y0, hi.z}, {hi.x, y1, zm}, {lo.x, y1, zm}, tint);
        quad(p, {hi.x, y0, lo.z}, {lo.x, y0, lo.z}, {lo.x, y1, zm}, {hi.x, y1, zm}, tint);
        triangle(p, {lo.x, y0, lo.z}, {lo.x, y0, hi.z}, {lo.x, y1, zm}, tint);
        triangle(p, {hi.x, y0, hi.z}, {hi.x, y0, lo.z}, {hi.x, y1, zm}, tint);
    } else {
        const float xm = (lo.x + hi.x) * 0.5f;
        quad(p, {hi.x, y0, hi.z}, {hi.x, y0, lo.z}, {xm, y1, lo.z}, {xm, y1, hi.z}, tint);
        quad(p, {lo.x, y0, lo.z}, {lo.x, y0, hi.z}, {xm, y1, hi.z}, {xm, y1, lo.z}, tint);
        triangle(p, {hi.x, y0, lo.z}, {lo.x, y0, lo.z}, {xm, y1, lo.z}, tint);
        triangle(p, {lo.x, y0, hi.z}, {hi.x, y0, hi.z}, {xm, y1, hi.z}, tint);
    }
}

void ring(MeshPart& p, const Vec3& c, float inner, float outer, float height, int segments, Color tint) {
    const Vec3 up{0, height, 0};
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2 * math::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const Vec3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        quad(p, c + d0 * outer, c + d1 * outer, c + d1 * outer + up, c + d0 * outer + up, tint);
        // d1 comes before d0 here, so that the inner wall faces the centre. `inner` must be above
        // zero, or the two lower corners coincide.
        quad(p, c + d1 * inner, c + d0 * inner, c + d0 * inner + up, c + d1 * inner + up, tint);
        quad(p, c + d0 * outer + up, c + d1 * outer + up, c + d1 * inner + up, c + d0 * inner + up, tint);
    }
}

void disc(MeshPart& p, const Vec3& c, float radius, int segments, Color tint) {
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2 * math::kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        triangle(p, c, c + Vec3(std::sin(a0), 0, std::cos(a0)) * radius,
                 c + Vec3(std::sin(a1), 0, std::cos(a1)) * radius, tint);
    }
}

}  // namespace mesh
