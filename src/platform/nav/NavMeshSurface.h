#pragma once

#include "platform/core/Component.h"

#include <memory>
#include <string>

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
    std::shared_ptr<const NavMesh> mesh_;
    bool rebuilt_ = false;
};
