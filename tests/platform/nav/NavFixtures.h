#pragma once

#include "platform/model/GltfModel.h"
#include "platform/nav/NavMeshTypes.h"

// Two sidewalk strips 20 x 5 m at kerb height (y 0.15, area 1), north and south of a 4 m road, joined
// by a 3 m wide crossing on the road surface (y 0, area 2).
namespace nav_test {

constexpr float kKerb = 0.15f;
// Recast rounds surface heights up to whole cells (0.05 m) and lifts its detail mesh one cell more;
// a kerb corner takes the higher side's height.
constexpr float kHeightTolerance = 0.15f;

inline void addRect(NavSource& s, float x0, float x1, float z0, float z1, float y, std::uint8_t area) {
    s.addQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, area);
}

inline NavSource crossingStrips() {
    NavSource s;
    addRect(s, -10, 10, 2, 7, kKerb, 1);    // north strip
    addRect(s, -10, 10, -7, -2, kKerb, 1);  // south strip
    addRect(s, -1.5f, 1.5f, -2, 2, 0, 2);   // the crossing
    return s;
}

// The same surface as a glTF model with the meshes "Walk" and "Crossings".
inline GltfModel crossingStripsModel() {
    const NavSource s = crossingStrips();
    GltfModel model;
    GltfPrimitive walk, crossing;
    for (std::size_t t = 0; t < s.triangleCount(); ++t) {
        GltfPrimitive& p = s.areas[t] == 1 ? walk : crossing;
        for (int k = 0; k < 3; ++k) {
            p.indices.push_back(static_cast<std::uint32_t>(p.positions.size()));
            p.positions.push_back(s.vertices[s.indices[3 * t + static_cast<std::size_t>(k)]]);
        }
    }
    model.meshes.push_back({"Walk", {walk}});
    model.meshes.push_back({"Crossings", {crossing}});
    return model;
}

}  // namespace nav_test

namespace nav_test {

// A flat 20 x 20 m square at y 0 around the origin, one area.
inline NavSource flatSquare() {
    NavSource s;
    addRect(s, -10, 10, -10, 10, 0, 1);
    return s;
}

// An L of 4 m wide strips at y 0: east along z 0..4 from x 0 to 20, then north along x 16..20 to z 20.
// From (2, 2) to (18, 18) the route turns round the inner corner near (16, 4).
inline NavSource lStrip() {
    NavSource s;
    addRect(s, 0, 20, 0, 4, 0, 1);
    addRect(s, 16, 20, 4, 20, 0, 1);
    return s;
}

// A 3 m wide path winding east, north, west, north and east again: four turns, more corners than
// the crowd looks ahead to. From (1, 1.5) to (15, 13.5).
inline NavSource serpentine() {
    NavSource s;
    addRect(s, 0, 16, 0, 3, 0, 1);
    addRect(s, 13, 16, 3, 6, 0, 1);
    addRect(s, 0, 16, 6, 9, 0, 1);
    addRect(s, 0, 3, 9, 12, 0, 1);
    addRect(s, 0, 16, 12, 15, 0, 1);
    return s;
}

}  // namespace nav_test
