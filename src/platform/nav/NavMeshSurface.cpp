/*
 * Gives the scene its walking surface on waking, trying in turn the baked file, a copy cached by
 * an earlier run, and a fresh bake of the source model. The source is read first, because the hash
 * of its bytes and the bake settings decides whether a stored mesh is still current. The mesh that
 * is found is kept here and given to the navigation system; when none can be had, an error is
 * logged and the system keeps what it had. On destruction the mesh is withdrawn if the system
 * still uses it.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/model/GltfModel.h"
#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSourceGltf.h"
#include "platform/nav/NavigationSystem.h"

#include <chrono>

namespace fs = std::filesystem;

namespace {

using WallClock = std::chrono::steady_clock;

// The tool bakes with the same settings; they are part of the hash, so a change calls for a new bake.
const NavBakeSettings kBakeSettings{};

double millisecondsSince(WallClock::time_point start) {
    return std::chrono::duration<double, std::milli>(WallClock::now() - start).count();
}

// A baked file that matches `hash` (any hash when `hash` is empty), or null and why not.
std::shared_ptr<const NavMesh> loadMatching(const fs::path& file, const std::string& shown,
                                            std::optional<std::uint64_t> hash, std::string& why) {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot be examined is reported as
    // missing.
    if (!fs::exists(file, ec)) {
        why = shown + " is missing";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    NavMeshHeader header;
    if (!readFileBytes(file, bytes, error) || !NavMesh::readHeader(bytes, header, error)) {
        why = shown + ": " + error;
        return nullptr;
    }
    // Decided from the header alone, so a stale file is turned down before its tiles are copied
    // and checked.
    if (hash && header.sourceHash != *hash) {
        why = fmt::format("{} was baked from other data (hash {:016x}, the source and settings give {:016x})",
                          shown, header.sourceHash, *hash);
        return nullptr;
    }
    std::shared_ptr<const NavMesh> mesh = NavMesh::load(bytes, error);
    if (!mesh) why = shown + ": " + error;
    return mesh;
}

std::string meshSummary(const NavMesh& mesh) {
    return fmt::format("{} tiles, {} polygons", mesh.tileCount(), mesh.polygonCount());
}

}  // namespace

void NavMeshSurface::describe(Fields& f) { f("source", source)("baked", baked); }

void NavMeshSurface::awake() {
    NavigationSystem* navigation = runtime().system<NavigationSystem>();
    const std::string& name = gameObject().name();
    if (!navigation) {
        Log::error("{}: NavMeshSurface: the runtime has no navigation system", name);
        return;
    }
    const auto start = WallClock::now();
    const Assets& assets = runtime().assets();
    const fs::path sourceFile = assets.root() / source;
    const fs::path bakedFile = assets.root() / baked;

    std::vector<std::uint8_t> sourceBytes;
    std::string sourceError;
    // With no source named, nothing is read and sourceError stays empty, which the error further
    // down turns into "none is named".
    const bool haveSource = !source.empty() && readFileBytes(sourceFile, sourceBytes, sourceError);
    std::optional<std::uint64_t> hash;
    // When the source cannot be read the hash stays empty, and loadMatching then takes the baked
    // file whatever data it came from.
    if (haveSource) hash = navSourceHash(sourceBytes, kBakeSettings);

    std::string why;
    mesh_ = baked.empty() ? nullptr : loadMatching(bakedFile, baked, hash, why);
    if (baked.empty()) why = "no baked file is named";
    // A mesh rebuilt on an earlier start, when the baked file did not match.
    const fs::path cacheFile =
        navigation->cacheDirectory().empty() || baked.empty()
            ? fs::path()
            : navigation->cacheDirectory() / fs::path(baked).lexically_normal().relative_path();
    std::string shown = baked;
    // Without a hash there is no telling whether a cached mesh is stale, so the cache is tried
    // only when the source was read. Its path repeats the baked name: "city/Walk.navmesh" is
    // looked for as city/Walk.navmesh under the cache directory.
    if (!mesh_ && haveSource && !cacheFile.empty()) {
        std::string cacheWhy;
        mesh_ = loadMatching(cacheFile, cacheFile.string(), hash, cacheWhy);
        // Having no cache file yet is ordinary and goes unmentioned; one that exists but was
        // refused adds its reason to `why`.
        std::error_code ec;
        if (mesh_)
            shown = cacheFile.string();
        else if (fs::exists(cacheFile, ec))
            why += "; " + cacheWhy;
    }
    if (mesh_) {
        Log::info("navmesh: loaded {} ({}) in {:.1f} ms", shown, meshSummary(*mesh_),
                  millisecondsSince(start));
        navigation->setMesh(mesh_);
        return;
    }
    if (!haveSource) {
        Log::error("{}: NavMeshSurface: no walking surface: {}, and the source {} cannot be read ({})", name,
                   why, source, sourceError.empty() ? "none is named" : sourceError);
        return;
    }

    Log::info("navmesh: rebuilding from {}: {}", source, why);
    // The hash is set here, since the branch above has returned if the source was unreadable.
    // bakeSource logs its own failures, so a null result needs no further message. It also fills
    // cached_ when cacheFile is not empty, which the log line below relies on.
    mesh_ = bakeSource(sourceBytes, *hash, cacheFile);
    if (!mesh_) return;
    rebuilt_ = true;
    Log::info("navmesh: built from {} ({}) in {:.1f} ms; {}", source, meshSummary(*mesh_),
              millisecondsSince(start),
              cacheFile.empty() ? "not cached: the run has no data directory" : cached_);
    navigation->setMesh(mesh_);
}

std::shared_ptr<const NavMesh> NavMeshSurface::bakeSource(const std::vector<std::uint8_t>& bytes,
                                                          std::uint64_t hash, const fs::path& cacheFile) {
    const std::string& name = gameObject().name();
    std::string error;
    // The very bytes that were hashed, so the mesh and its hash cannot disagree.
    std::shared_ptr<const GltfModel> model = GltfModel::parse(bytes, error);
    NavSource triangles;
    if (!model || !navSourceFromGltf(*model, triangles, error)) {
        Log::error("{}: NavMeshSurface source {}: {}", name, source, error);
        return nullptr;
    }
    // The hash goes in with the triangles so that a saved copy carries it in its header, where
    // loadMatching compares it on a later start.
    std::shared_ptr<NavMesh> built = NavMesh::bake(triangles, kBakeSettings, hash, error);
    if (!built) {
        Log::error("{}: NavMeshSurface: cannot bake {}: {}", name, source, error);
        return nullptr;
    }
    // A failed save does not lose the mesh: it is still returned and used, and the reason ends up
    // in the caller's log line.
    if (!cacheFile.empty())
        cached_ = built->save(cacheFile, error) ? "cached in " + cacheFile.string() : "not cached: " + error;
    return built;
}

void NavMeshSurface::onDestroy() {
    NavigationSystem* navigation = runtime().system<NavigationSystem>();
    // Compares pointers, so a mesh that another surface has installed since then stays in place.
    // The test of mesh_ keeps a surface that never got a mesh from doing anything.
    if (navigation && mesh_ && navigation->mesh() == mesh_) navigation->setMesh(nullptr);
}
