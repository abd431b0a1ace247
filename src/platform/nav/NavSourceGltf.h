#pragma once

#include "platform/nav/NavMeshTypes.h"

#include <string>

struct GltfModel;

// The glTF meshes that make up a walking surface, and the area each becomes.
constexpr const char* kWalkMeshName = "Walk";            // sidewalks, plazas, park paths: area 1
constexpr const char* kCrossingsMeshName = "Crossings";  // zebra crossings: area 2

// The walking triangles of a model, placed where its nodes put them (a mesh no node shows is taken
// as it is). False (with `error`) when the model has neither mesh.
bool navSourceFromGltf(const GltfModel& model, NavSource& source, std::string& error);
