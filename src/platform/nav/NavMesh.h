#pragma once

#include "platform/nav/NavMeshTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;

// What a baked file's header says about the mesh it holds.
struct NavMeshHeader {
    std::uint32_t version = 0;
    std::uint64_t sourceHash = 0;  // navSourceHash of the geometry and settings it was baked from
    NavBakeSettings settings;
    std::uint32_t tileCount = 0;
};

// A baked walking surface: a tiled Detour navigation mesh with the hash of what it was baked from.
// Baking voxelises the source triangles tile by tile (Recast); loading reads a baked file back, which
// is much cheaper. Loading checks every count, index and bound of the file before Detour sees it, so
// bad bytes are refused with an error, never a crash.
class NavMesh {
public:
    static constexpr std::uint32_t kFileVersion = 1;

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes the triangles; null (with `error`) when the source or the settings are unusable or no
    // walkable polygon comes out. `sourceHash` is stored in the header for later checks.
    static std::unique_ptr<NavMesh> bake(const NavSource& source, const NavBakeSettings& settings,
                                         std::uint64_t sourceHash, std::string& error);

    // The file image: header, settings, then every tile's Detour data.
    std::vector<std::uint8_t> serialise() const;
    static std::unique_ptr<NavMesh> load(std::span<const std::uint8_t> bytes, std::string& error);
    // Reads the header alone (to compare hashes before loading everything).
    static bool readHeader(std::span<const std::uint8_t> bytes, NavMeshHeader& header, std::string& error);

    // Writes the file image through a temporary file and a rename, so a reader never sees half a file.
    bool save(const std::filesystem::path& file, std::string& error) const;
    static std::unique_ptr<NavMesh> loadFile(const std::filesystem::path& file, std::string& error);

    std::uint64_t sourceHash() const { return sourceHash_; }
    const NavBakeSettings& settings() const { return settings_; }
    int tileCount() const;
    int polygonCount() const;

    const dtNavMesh& detour() const { return *mesh_; }

private:
    NavMesh(dtNavMesh* mesh, std::uint64_t sourceHash, const NavBakeSettings& settings);

    dtNavMesh* mesh_;  // owned; freed with dtFreeNavMesh
    std::uint64_t sourceHash_;
    NavBakeSettings settings_;
};
