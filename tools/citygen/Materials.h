#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

// A material of the city's meshes, as written into the glTF files: linear base colour, emissive
// colour, and whether the emissive part glows only at night (windows, lamp heads).
struct CityMaterial {
    std::string name;
    Color baseColor;
    Color emissive = Color::black();
    bool nightEmissive = false;
};

// Every material the generator uses, in name order.
const std::vector<CityMaterial>& cityMaterials();
// The material of that name, or null.
const CityMaterial* findMaterial(const std::string& name);
