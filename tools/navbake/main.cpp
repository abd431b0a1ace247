// vantrel-navbake SOURCE.glb OUT.navmesh: bakes the glTF meshes "Walk" (area 1) and "Crossings"
// (area 2) with the game's bake settings and writes the navigation mesh with the source's content
// hash, so the game loads it instead of baking at start.
#include "platform/model/GltfModel.h"
#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSourceGltf.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "vantrel-navbake: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: vantrel-navbake SOURCE.glb OUT.navmesh\n");
        return 2;
    }
    const std::string source = argv[1], out = argv[2];
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readFileBytes(source, bytes, error)) return fail(error);
    // The mesh is read from the very bytes that are hashed, so the two cannot disagree.
    auto model = GltfModel::parse(bytes, error);
    if (!model) return fail(source + ": " + error);
    NavSource triangles;
    if (!navSourceFromGltf(*model, triangles, error)) return fail(source + ": " + error);
    const NavBakeSettings settings;
    const std::uint64_t hash = navSourceHash(bytes, settings);
    auto mesh = NavMesh::bake(triangles, settings, hash, error);
    if (!mesh) return fail(source + ": " + error);
    if (!mesh->save(out, error)) return fail(error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %zu triangles -> %s: %d tiles, %d polygons, hash %016llx, %.2f s\n", source.c_str(),
                triangles.triangleCount(), out.c_str(), mesh->tileCount(), mesh->polygonCount(),
                static_cast<unsigned long long>(hash), seconds);
    return 0;
}
