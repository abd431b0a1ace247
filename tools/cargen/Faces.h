#pragma once

#include "citygen/MeshBuilder.h"

#include <vector>

namespace carmesh {

// A flat convex polygon, fanned from its first corner, its front turned away from `inside`.
void polygon(MeshPart& p, const std::vector<Vec3>& corners, const Vec3& inside, Color tint = Color::white());
// A box between two corners, every face outward.
void block(MeshPart& p, const Vec3& lo, const Vec3& hi, Color tint = Color::white());
// `corners` moved towards their centre by `fraction` of the way (a window inside its frame).
std::vector<Vec3> shrunk(const std::vector<Vec3>& corners, float fraction);
// The polygon's unit normal on the side away from `inside`.
Vec3 outwardNormal(const std::vector<Vec3>& corners, const Vec3& inside);

}  // namespace carmesh
