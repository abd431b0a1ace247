#pragma once

#include "MeshBuilder.h"
#include "Rng.h"

// Street furniture, built into a block's merged meshes (the parts that glow at night into `glow`). Each piece
// stands on `f.origin` (its foot on the sidewalk top); local +z points at the road unless said otherwise.
namespace furniture {

constexpr float kLampHeight = 7.0f;  // metres above the sidewalk
constexpr float kLampReach = 1.6f;   // arm length out over the road

// A street lamp: pole at the origin, arm and glowing head towards +z. Returns the light's position.
Vec3 streetLamp(MeshBuilder& out, MeshBuilder& glow, const Frame& f);
// A short park lantern. Returns the light's position.
Vec3 parkLantern(MeshBuilder& out, MeshBuilder& glow, const Frame& f);
// A bench whose sitter looks along +z.
void bench(MeshBuilder& out, const Frame& f);
void bin(MeshBuilder& out, const Vec3& foot);
// A round-crowned tree, or a conifer.
void tree(MeshBuilder& out, Rng& rng, const Vec3& foot, float scale, bool conifer = false);
// A bus shelter: open towards +z, 4 m long along x.
void busShelter(MeshBuilder& out, MeshBuilder& glow, const Frame& f);
// A square planter with a tree in it.
void planter(MeshBuilder& out, Rng& rng, const Vec3& foot);
// The plaza's fountain: basin and column go to `solid` (it has a collider), the water to `out`.
void fountain(MeshBuilder& solid, MeshBuilder& out, const Vec3& foot);

// Traffic signal parts (shared meshes, placed by their objects): pole and housing facing +z, and
// the three lamps at their local positions.
void trafficSignalPole(MeshBuilder& out);
void trafficSignalLamp(MeshBuilder& out, const char* material);
Vec3 trafficLampOffset(int index);  // 0 red (top), 1 yellow, 2 green

}  // namespace furniture
