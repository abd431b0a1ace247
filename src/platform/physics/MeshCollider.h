#pragma once

#include "platform/physics/Collider.h"

#include <cstdint>
#include <string>
#include <vector>

// Static triangle geometry: set from code (generated geometry) or from scene data, either inline
// ("vertices", "triangles"), from a glTF model under the assets ("model", and "modelMesh" naming the
// mesh, empty for the first; its primitives together) or from a Wavefront OBJ file under the assets
// ("mesh"). Only static or kinematic; on a moving body it is refused.
class MeshCollider : public Collider {
public:
    // Vertices in the object's frame (metres); three indices per triangle.
    void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> triangles);
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }
    std::size_t triangleCount() const { return triangles_.size() / 3; }

    void describe(Fields& f) override;
    void awake() override;

private:
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> triangles_;
    std::string mesh_;   // OBJ file, relative to the assets folder
    std::string model_;  // glTF file, relative to the assets folder
    std::string modelMesh_;
};
