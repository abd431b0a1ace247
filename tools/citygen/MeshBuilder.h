#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Geometry of one material inside a mesh: flat-shaded faces with normals, uv in metres and a tint
// per vertex (white when untinted).
struct MeshPart {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
};

// A named mesh built in memory, one part per material name (kept in name order, so the output does not
// depend on the order the builders ran in).
class MeshBuilder {
public:
    // `withUv` false: the mesh is flat-coloured detail that no texture will cover, and its file stays
    // smaller without texture coordinates.
    explicit MeshBuilder(std::string name, bool withUv = true) : name_(std::move(name)), withUv_(withUv) {}
    MeshPart& part(const std::string& material) { return parts_[material]; }
    // Moves the geometry of one material over to `to` (same material there).
    void moveTo(const std::string& material, MeshBuilder& to);
    const std::string& name() const { return name_; }
    bool withUv() const { return withUv_; }
    const std::map<std::string, MeshPart>& parts() const { return parts_; }
    bool empty() const;
    std::size_t vertexCount() const;

private:
    std::string name_;
    bool withUv_ = true;
    std::map<std::string, MeshPart> parts_;
};

// A placement frame: origin and a yaw about y. Local x is right, y up, z forward.
struct Frame {
    Vec3 origin{0};
    Vec3 right{1, 0, 0};
    Vec3 forward{0, 0, 1};
    Vec3 map(const Vec3& local) const {
        return origin + right * local.x + Vec3(0, local.y, 0) + forward * local.z;
    }
    Vec3 mapDirection(const Vec3& local) const {
        return right * local.x + Vec3(0, local.y, 0) + forward * local.z;
    }
    // Forward turned by `yaw` degrees from +z towards +x.
    static Frame yawed(const Vec3& origin, float yawDegrees);
    // Forward along a horizontal unit vector.
    static Frame facing(const Vec3& origin, const Vec3& forward) {
        return {origin, {forward.z, 0, -forward.x}, forward};
    }
};

namespace mesh {

enum Face : unsigned {
    kNegX = 1,
    kPosX = 2,
    kNegY = 4,
    kPosY = 8,
    kNegZ = 16,
    kPosZ = 32,
    kAllFaces = 63,
    kNoBottom = kAllFaces & ~kNegY,
};

// A planar quad a, b, c, d counter-clockwise seen from its front; u runs a->b, v runs a->d.
void quad(MeshPart& p, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
          Color tint = Color::white());
// A horizontal rectangle facing up (or down) at height y.
void flat(MeshPart& p, float x0, float z0, float x1, float z1, float y, Color tint = Color::white(),
          bool up = true);
// A box between two corners in the frame's local space, with the faces of `faces`.
void box(MeshPart& p, const Frame& f, const Vec3& lo, const Vec3& hi, unsigned faces = kNoBottom,
         Color tint = Color::white());
// An axis-aligned box in world space.
void box(MeshPart& p, const Vec3& lo, const Vec3& hi, unsigned faces = kNoBottom,
         Color tint = Color::white());
// A vertical cylinder (or a cone when `topRadius` differs) standing on `base`.
void cylinder(MeshPart& p, const Vec3& base, float radius, float topRadius, float height, int segments,
              bool caps = true, Color tint = Color::white());
// A flat-shaded sphere (an ellipsoid with `scale`).
void sphere(MeshPart& p, const Vec3& centre, const Vec3& scale, int segments, int rings,
            Color tint = Color::white());
// A gable roof over the footprint (lo.x..hi.x along the ridge when `ridgeAlongX`), eaves at `eaveY`.
void gable(MeshPart& p, const Vec3& lo, const Vec3& hi, float ridgeHeight, bool ridgeAlongX,
           Color tint = Color::white());
// A ring of `segments` wall pieces between two radii (a fountain basin), top face and both sides.
void ring(MeshPart& p, const Vec3& centre, float inner, float outer, float height, int segments,
          Color tint = Color::white());
// A horizontal disc (fan) at centre.y.
void disc(MeshPart& p, const Vec3& centre, float radius, int segments, Color tint = Color::white());

}  // namespace mesh
