#pragma once

#include "CityLayout.h"
#include "MeshBuilder.h"
#include "Rng.h"

// The looks a building can have; each has its own materials, storey height and roof.
enum class BuildingStyle { GlassTower, BrickApartment, ConcreteBlock, ShopRow, Townhouse };

// Facade sides of a footprint, as bits: south (-z), north (+z), west (-x), east (+x).
enum FacadeSide : unsigned { kSouth = 1, kNorth = 2, kWest = 4, kEast = 8 };

// One building to make: its footprint on the block, its look and height (metres above the road).
struct BuildingPlan {
    layout::Rect footprint;
    BuildingStyle style = BuildingStyle::BrickApartment;
    float height = 12;
    unsigned streetSides = 0;  // facades that face a street (shop fronts, doors, awnings)
    unsigned openSides = 0;    // facades seen from outside (they get windows)
};

// The meshes of a block that buildings add to.
struct BuildingMeshes {
    MeshBuilder& walls;
    MeshBuilder& windows;
    MeshBuilder& roofs;
};

void buildBuilding(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out);

// Storey height of a style (metres), used by planners to round heights to whole floors.
float storeyHeight(BuildingStyle style);
