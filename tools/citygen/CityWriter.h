#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct CityStats {
    int objects = 0;    // scene objects in City.json
    int meshFiles = 0;  // .glb files under meshes/
    int lights = 0;     // street lamp lights
    std::size_t vertices = 0;
};

// Writes City.json, meshes/*.glb and Walk.glb for `seed` into `dir`. False and `error` on failure
// (a file that cannot be written, or a road network that would strand cars).
bool writeCity(std::uint64_t seed, const std::filesystem::path& dir, CityStats& stats, std::string& error);
