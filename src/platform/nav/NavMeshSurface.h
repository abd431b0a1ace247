#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class NavMesh;

// The scene's walking surface. On waking it loads the baked mesh; when that file is missing or was
// baked from other data (its hash differs from the source's bytes and the bake settings), it bakes
// the source instead and keeps the result in the data directory, where the next start finds it.
// The mesh is handed to the NavigationSystem for the queries.
class NavMeshSurface : public Component {
public:
    std::string source = "city/Walk.glb";     // glTF, relative to the assets: meshes "Walk", "Crossings"
    std::string baked = "city/Walk.navmesh";  // relative to the assets

    void describe(Fields& f) override;
    void awake() override;
    void onDestroy() override;

    const std::shared_ptr<const NavMesh>& mesh() const { return mesh_; }
    // Whether the mesh was baked at wake-up (rather than read from a file).
    bool rebuilt() const { return rebuilt_; }

private:
    // Bakes the source file's bytes and keeps the result in `cacheFile` (when one is given).
    std::shared_ptr<const NavMesh> bakeSource(const std::vector<std::uint8_t>& bytes, std::uint64_t hash,
                                              const std::filesystem::path& cacheFile);

    std::shared_ptr<const NavMesh> mesh_;
    std::string cached_;  // where the last rebuild was kept, or why it was not
    bool rebuilt_ = false;
};
