#pragma once

#include "citygen/Materials.h"

#include <vector>

// The materials of the car models, in name order. Paint is white: each body's colour is in its vertices.
const std::vector<CityMaterial>& carMaterials();
