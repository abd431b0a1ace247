/*
 * Stores triangle meshes as parallel arrays and generates the built-in shapes. Each array setter
 * replaces its array whole and bumps the version, without checking it against the others;
 * validate() compares them afterwards, so they may be set in any order. The shapes are assembled
 * in a Builder, mostly from surfaces of revolution, and handed over to a Mesh in one go. They are
 * made together on the first request and then shared as const meshes.
 */
#include "platform/render/Mesh.h"

#include <array>
#include <mutex>

void Mesh::setVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    recalculateBounds();
    ++version_;
}
void Mesh::setNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    ++version_;
}
void Mesh::setTangents(std::vector<Vec4> t) {
    tangents_ = std::move(t);
    ++version_;
}
void Mesh::setColors(std::vector<Color> c) {
    colors_ = std::move(c);
    ++version_;
}
void Mesh::setUv(std::vector<Vec2> uv) {
    uv_ = std::move(uv);
    ++version_;
}
void Mesh::setTriangles(std::vector<std::uint32_t> indices) {
    triangles_ = std::move(indices);
    ++version_;
}

// The name stays. The version goes up rather than back to its start, so an emptied mesh still
// counts as changed.
void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    uv_.clear();
    triangles_.clear();
    bounds_ = {};
    ++version_;
}

// The box starts from the first vertex, not from zero, so a mesh far from its origin doesn't get a
// box stretched to reach it. Without vertices the bounds go back to their default. The version
// isn't bumped here.
void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (const Vec3& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_ = Bounds::fromMinMax(lo, hi);
}

// The cross product's length is twice the triangle's area, so adding it unnormalised lets large
// faces weigh more at a shared vertex. Only vertices with the same index are smoothed together;
// duplicates at one position keep a hard edge. A mesh that fails validate() skips the summing,
// which would otherwise index past the vertices, and gets (0, 1, 0) throughout.
void Mesh::recalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0, 0, 0));
    if (validate().empty()) {
        for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
            const std::uint32_t a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
            const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
            n[a] += face;
            n[b] += face;
            n[c] += face;
        }
    }
    // Vertices in no triangle, or whose faces cancel out or have no area, have a zero sum. They
    // point up, since normalising zero would give NaN.
    for (Vec3& v : n) v = glm::length(v) > 0 ? glm::normalize(v) : Vec3(0, 1, 0);
    setNormals(std::move(n));
}

// Returns the first problem found. An empty optional array passes; a filled one needs exactly one
// entry per vertex. With 4 vertices the highest valid index is 3, and with none any index fails.
std::string Mesh::validate() const {
    const std::size_t count = vertices_.size();
    auto badLength = [count](std::size_t size) { return size != 0 && size != count; };
    if (badLength(normals_.size())) return "normals do not match the vertices";
    if (badLength(tangents_.size())) return "tangents do not match the vertices";
    if (badLength(colors_.size())) return "colours do not match the vertices";
    if (badLength(uv_.size())) return "texture coordinates do not match the vertices";
    if (triangles_.size() % 3 != 0) return "the triangle list is not a multiple of 3";
    for (std::uint32_t index : triangles_)
        if (index >= count) return "triangle index " + std::to_string(index) + " is past the vertices";
    return {};
}

namespace {

// Collects vertices and indices for one shape. done() moves the arrays out, so a Builder serves
// for a single mesh.
struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> t;
    std::uint32_t add(const Vec3& p, const Vec3& normal, const Vec2& tex) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(tex);
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    // Corners go round the edge in order, and the split runs from a to c. Counter-clockwise
    // corners seen from outside give two triangles facing outwards.
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        t.insert(t.end(), {a, b, c, a, c, d});
    }
    std::shared_ptr<Mesh> done(const char* name) {
        auto mesh = std::make_shared<Mesh>(name);
        mesh->setVertices(std::move(v));
        mesh->setNormals(std::move(n));
        mesh->setUv(std::move(uv));
        mesh->setTriangles(std::move(t));
        return mesh;
    }
};

// Six faces with four vertices of their own each, 24 in all, because a corner shared between faces
// could hold only one normal.
std::shared_ptr<Mesh> box() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            const Vec3 n = axes[a] * s;
            // Flipping u along with the normal keeps u × w equal to n, so the faces on the
            // negative sides also wind outwards.
            const Vec3 u = axes[(a + 1) % 3] * s, w = axes[(a + 2) % 3];
            const std::uint32_t i0 = b.add((n - u - w) * 0.5f, n, {0, 0});
            const std::uint32_t i1 = b.add((n + u - w) * 0.5f, n, {1, 0});
            const std::uint32_t i2 = b.add((n + u + w) * 0.5f, n, {1, 1});
            const std::uint32_t i3 = b.add((n - u + w) * 0.5f, n, {0, 1});
            b.quad(i0, i1, i2, i3);
        }
    return b.done("Box");
}

std::shared_ptr<Mesh> plane() {
    Builder b;
    constexpr int kCells = 10;  // one cell a metre, so lights and fog shade it smoothly
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            b.add({x - kCells * 0.5f, 0, z - kCells * 0.5f}, {0, 1, 0},
                  {x / float(kCells), z / float(kCells)});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // A row has kCells + 1 = 11 vertices, so the vertex one step along +z is 11 further
            // on: cell (2, 1) starts at 13 and uses 13, 24, 25 and 14.
            const auto i = static_cast<std::uint32_t>(z * (kCells + 1) + x);
            b.quad(i, i + kCells + 1, i + kCells + 2, i + 1);
        }
    return b.done("Plane");
}

// A surface of revolution around y: rings from bottom to top, each (radius, height, normal).
struct Ring {
    float radius, y;
    Vec2 normal;  // (outward, up)
};
// Needs at least two rings, since the v coordinate divides by their number less one, and needs
// them from bottom to top for the quads to face outwards. Each ring repeats its first point at the
// end: 24 segments make 25 vertices, so u can run from 0 to 1 without jumping back at the seam.
void lathe(Builder& b, const std::vector<Ring>& rings, int segments) {
    // Indices count from what the builder already holds, so several surfaces can go into one mesh.
    const auto first = static_cast<std::uint32_t>(b.v.size());
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * math::kPi * s / segments;
            const Vec3 out(std::cos(a), 0, std::sin(a));
            const Ring& ring = rings[r];
            b.add(out * ring.radius + Vec3(0, ring.y, 0),
                  glm::normalize(out * ring.normal.x + Vec3(0, ring.normal.y, 0)),
                  {float(s) / segments, float(r) / float(rings.size() - 1)});
        }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t i = first + r * stride + s;
            b.quad(i, i + stride, i + stride + 1, i + 1);
        }
}

// The rim gets its own vertices even where a wall already has them, because the cap's normals
// point along y and the wall's outwards.
void disc(Builder& b, float y, float radius, float up, int segments) {
    const std::uint32_t centre = b.add({0, y, 0}, {0, up, 0}, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(b.v.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * math::kPi * s / segments;
        b.add({std::cos(a) * radius, y, std::sin(a) * radius}, {0, up, 0},
              {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        b.t.insert(b.t.end(), {centre, first + s, first + s + 1});
}

// Both halves run upwards, as lathe() needs. The lower one ends and the upper one starts at the
// equator, so the caller decides whether to keep both of those rings.
std::vector<Ring> hemisphere(float radius, float centreY, bool top, int steps) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        const float a = (top ? i : i - steps) * (math::kPi * 0.5f) / steps;  // -90..0 or 0..90 degrees
        rings.push_back({std::cos(a) * radius, centreY + std::sin(a) * radius, {std::cos(a), std::sin(a)}});
    }
    return rings;
}

std::shared_ptr<Mesh> sphere() {
    Builder b;
    std::vector<Ring> rings = hemisphere(0.5f, 0, false, 12);
    std::vector<Ring> upper = hemisphere(0.5f, 0, true, 12);
    // Skips the upper half's equator ring, which repeats the last lower one and would add a band
    // of quads without height. That leaves 13 + 12 = 25 rings.
    rings.insert(rings.end(), upper.begin() + 1, upper.end());
    lathe(b, rings, 24);
    return b.done("Sphere");
}

std::shared_ptr<Mesh> cylinder() {
    Builder b;
    lathe(b, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, 24);
    disc(b, 1, 0.5f, 1, 24);
    disc(b, -1, 0.5f, -1, 24);
    return b.done("Cylinder");
}

std::shared_ptr<Mesh> capsule() {
    Builder b;
    std::vector<Ring> rings = hemisphere(0.5f, -0.5f, false, 8);
    std::vector<Ring> upper = hemisphere(0.5f, 0.5f, true, 8);
    // Here both equator rings stay: they lie at y = -0.5 and y = 0.5, and the band between them is
    // the capsule's straight wall.
    rings.insert(rings.end(), upper.begin(), upper.end());
    lathe(b, rings, 24);
    return b.done("Capsule");
}

} // namespace

// call_once lets several threads ask first at the same time. The list of shapes must keep the
// order of the Primitive enum, whose value is the index.
std::shared_ptr<const Mesh> Mesh::primitive(Primitive kind) {
    static std::once_flag once;
    static std::array<std::shared_ptr<const Mesh>, 5> meshes;
    std::call_once(once, [] { meshes = {box(), plane(), sphere(), cylinder(), capsule()}; });
    return meshes[static_cast<std::size_t>(kind)];
}
