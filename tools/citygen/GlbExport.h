#pragma once

#include "Materials.h"
#include "MeshBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

// Writes the meshes as one binary glTF file: each mesh a named glTF mesh with a primitive per
// material, the materials from the city's table. False and `error` when it cannot.
bool writeMeshFile(const std::filesystem::path& file, const std::vector<const MeshBuilder*>& meshes,
                   std::string& error);
// The same with the materials of another table (the cars have their own paints and lenses).
bool writeMeshFile(const std::filesystem::path& file, const std::vector<const MeshBuilder*>& meshes,
                   const std::vector<CityMaterial>& materials, std::string& error);
