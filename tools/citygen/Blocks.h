#pragma once

#include "CityLayout.h"
#include "MeshBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

// The merged meshes of one block, by kind, and the street lamps' light positions.
struct BlockMeshes {
    MeshBuilder sidewalk{"Sidewalk"};  // kerbs, sidewalk, forecourts, plaza and park paths (walkable ground)
    MeshBuilder buildings{"Buildings", false};          // walls (and the fountain, the boundary wall): solid
    MeshBuilder windows{"Windows", false};              // lit at night: homes and shops
    MeshBuilder darkWindows{"DarkWindows", false};      // the panes and doors that stay dark
    MeshBuilder officeWindows{"OfficeWindows", false};  // lit at night: the towers' glass bands
    MeshBuilder roofs{"Roofs", false};
    MeshBuilder grass{"Grass"};
    MeshBuilder furniture{"Furniture", false};
    MeshBuilder lampHeads{"LampHeads", false};  // lit at night

    // Sorts the geometry so that a mesh holds only materials that glow alike: a renderer may draw a
    // whole mesh with one material's light (the colours live in the vertices).
    void separateGlow();
};

struct BlockOutput {
    std::string key;   // file and id stem: "block_2_3", "band_north"
    std::string name;  // object name: "Block-2-3"
    Vec3 centre{0};
    BlockMeshes meshes;
    std::vector<Vec3> lights;  // street lamp and lantern light positions
};

// A block of the grid; adds its sidewalks, plaza and park paths to `walk`.
BlockOutput buildBlock(int i, int j, std::uint64_t seed, MeshBuilder& walk);

// One side of the band beyond the ring avenues (0 south, 1 north, 2 west, 3 east), with the wall.
BlockOutput buildBand(int side, std::uint64_t seed, MeshBuilder& walk);

namespace blocks {

// A strip of sidewalk along one kerb line and the furniture it carries.
struct SidewalkSide {
    Vec3 from, to;        // the kerb line, from one block corner to the other (y at the sidewalk top)
    Vec3 toRoad;          // unit vector out of the block, over the road
    bool avenue = false;  // the road is an avenue: bus stops
    bool trees = false;   // street trees between the lamps
};
void furnishSide(BlockMeshes& m, std::vector<Vec3>& lights, const SidewalkSide& side, std::uint64_t seed);

// Kerb stones, paving and kerb faces of the sidewalk ring of `kerbs`, 5 m wide; the walking surface too.
void sidewalkRing(BlockMeshes& m, const layout::Rect& kerbs, MeshBuilder& walk);

// The plaza and the parks, built on the area inside their sidewalks.
void buildPlaza(BlockOutput& out, const layout::Rect& kerbs, std::uint64_t seed, MeshBuilder& walk);
void buildPark(BlockOutput& out, const layout::Rect& kerbs, std::uint64_t seed, MeshBuilder& walk);

}  // namespace blocks
