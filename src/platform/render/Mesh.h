#pragma once

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Triangles with per-vertex normals, tangents, colours and texture coordinates, in the mesh's own
// space (metres). Built-in primitives are shared; meshes built at run time (skid marks) are rebuilt
// by assigning new arrays, each of which bumps `version` so the renderer uploads them again.
class Mesh {
public:
    enum class Primitive { Box, Plane, Sphere, Cylinder, Capsule };

    Mesh() = default;
    explicit Mesh(std::string name) : name_(std::move(name)) {}

    // The shared, unchanging mesh of a primitive: box 1 m, plane 10 × 10 m, sphere 1 m across,
    // cylinder 1 m across and 2 m tall, capsule 1 m across and 2 m tall; all centred on the origin.
    static std::shared_ptr<const Mesh> primitive(Primitive kind);

    const std::string& name() const { return name_; }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }

    // Setting the vertices recomputes the bounds; the other arrays are optional (empty or one entry
    // per vertex) and are checked when the mesh is drawn.
    void setVertices(std::vector<Vec3> v);
    void setNormals(std::vector<Vec3> n);
    void setTangents(std::vector<Vec4> t);
    void setColors(std::vector<Color> c);
    void setUv(std::vector<Vec2> uv);
    void setTriangles(std::vector<std::uint32_t> indices);
    void clear();
    // Smooth normals from the triangles (area weighted).
    void recalculateNormals();
    void recalculateBounds();

    const Bounds& bounds() const { return bounds_; }
    std::uint64_t version() const { return version_; }
    // Empty when the mesh can be drawn; otherwise what is wrong (an index past the vertices, an
    // array of the wrong length).
    std::string validate() const;

private:
    std::string name_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vec2> uv_;
    std::vector<std::uint32_t> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

inline const std::vector<std::string>& enumNames(Mesh::Primitive) {
    static const std::vector<std::string> names{"Box", "Plane", "Sphere", "Cylinder", "Capsule"};
    return names;
}
