#pragma once

#include "Buildings.h"

#include <vector>

// Where the buildings of a block stand, their looks and heights.
namespace planner {

// How central a point is: 1 at the city centre, 0 from 420 m out. Buildings grow towards the centre.
float centrality(const Vec3& at);

// The buildings of a city block whose built area (inside the sidewalks) is `interior`. `avenueSides`
// names the sides that face an avenue (shops gather there).
std::vector<BuildingPlan> planBlock(const layout::Rect& interior, unsigned avenueSides, Rng& rng);

// One row of buildings along a street on `street` side of `row` (the boundary band).
std::vector<BuildingPlan> planBandRow(const layout::Rect& row, FacadeSide street, Rng& rng);

}  // namespace planner
