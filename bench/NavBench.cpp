// The city's walking surface: baking its navigation mesh from the triangles against loading the
// baked file, which a scene start does instead (goal: load at most 5 % of the bake). The surface is
// assets/city/Walk.glb when the city has been generated, else a sidewalk grid of the same layout.
#include "platform/model/GltfModel.h"
#include "platform/nav/NavFiles.h"
#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSourceGltf.h"
#include "platform/nav/NavigationSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr float kLines[] = {-300, -200, -100, 0, 100, 200, 300};  // road centre lines, x and z
constexpr float kSidewalk = 5;                                    // metres wide
constexpr float kKerbHeight = 0.15f;

// Avenues (the outer two and the middle line) are 14 m kerb to kerb, streets 9 m.
float halfRoad(int line) { return line % 3 == 0 ? 7.0f : 4.5f; }

void addRect(NavSource& s, float x0, float x1, float z0, float z1, float y, std::uint8_t area) {
    s.addQuad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, area);
}

// 36 blocks with a 5 m sidewalk inside their kerbs (the plaza block paved whole), the sidewalk
// outside the ring avenues, and a 3 m crossing on every arm of the 49 junctions.
NavSource sidewalkGrid() {
    NavSource s;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const float x0 = kLines[i] + halfRoad(i), x1 = kLines[i + 1] - halfRoad(i + 1);
            const float z0 = kLines[j] + halfRoad(j), z1 = kLines[j + 1] - halfRoad(j + 1);
            if (i == 2 && j == 3) {
                addRect(s, x0, x1, z0, z1, kKerbHeight, 1);
                continue;
            }
            addRect(s, x0, x1, z0, z0 + kSidewalk, kKerbHeight, 1);
            addRect(s, x0, x1, z1 - kSidewalk, z1, kKerbHeight, 1);
            addRect(s, x0, x0 + kSidewalk, z0 + kSidewalk, z1 - kSidewalk, kKerbHeight, 1);
            addRect(s, x1 - kSidewalk, x1, z0 + kSidewalk, z1 - kSidewalk, kKerbHeight, 1);
        }
    }
    const float in = 300 + halfRoad(0), out = in + kSidewalk;
    addRect(s, -out, out, -out, -in, kKerbHeight, 1);
    addRect(s, -out, out, in, out, kKerbHeight, 1);
    addRect(s, -out, -in, -in, in, kKerbHeight, 1);
    addRect(s, in, out, -in, in, kKerbHeight, 1);
    for (int a = 0; a < 7; ++a) {
        for (int b = 0; b < 7; ++b) {
            const float x = kLines[a], z = kLines[b], hx = halfRoad(a), hz = halfRoad(b);
            // Across the x-line north and south of the junction, across the z-line east and west.
            for (float side : {-1.0f, 1.0f}) {
                const float zc = z + side * (hz + 2.5f), xc = x + side * (hx + 2.5f);
                addRect(s, x - hx, x + hx, zc - 1.5f, zc + 1.5f, 0, 2);
                addRect(s, xc - 1.5f, xc + 1.5f, z - hz, z + hz, 0, 2);
            }
        }
    }
    return s;
}

struct CitySurface {
    NavSource source;
    std::uint64_t hash = 0;
    std::string label;
};

const CitySurface& citySurface() {
    static const CitySurface surface = [] {
        CitySurface c;
        const fs::path walk = fs::path(VANTREL_ASSETS_DIR) / "city" / "Walk.glb";
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (fs::exists(walk) && readFileBytes(walk, bytes, error)) {
            auto model = GltfModel::parse(bytes, error);
            if (model && navSourceFromGltf(*model, c.source, error)) {
                c.hash = navSourceHash(bytes, {});
                c.label = "city/Walk.glb";
                return c;
            }
        }
        c.source = sidewalkGrid();
        c.label = "synthetic sidewalk grid";
        return c;
    }();
    return surface;
}

// One bake, timed, shared by both benchmarks; the load benchmark reads its file.
struct BakedCity {
    fs::path file = fs::temp_directory_path() / "vantrel-bench-city.navmesh";
    double bakeSeconds = 0;
    std::size_t bytes = 0;
    ~BakedCity() {
        std::error_code ec;
        fs::remove(file, ec);
    }
};

const BakedCity& bakedCity() {
    static const BakedCity baked = [] {
        BakedCity b;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        auto mesh = NavMesh::bake(citySurface().source, {}, citySurface().hash, error);
        b.bakeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (mesh && mesh->save(b.file, error)) b.bytes = mesh->serialise().size();
        return b;
    }();
    return baked;
}

void reportMesh(benchmark::State& state, const NavMesh& mesh) {
    state.counters["tiles"] = mesh.tileCount();
    state.counters["polygons"] = mesh.polygonCount();
    state.SetLabel(citySurface().label);
}

void CityNavmeshBuild(benchmark::State& state) {
    const CitySurface& city = citySurface();
    std::unique_ptr<NavMesh> mesh;
    for (auto _ : state) {
        std::string error;
        mesh = NavMesh::bake(city.source, {}, city.hash, error);
        if (!mesh) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(mesh.get());
    }
    if (mesh) reportMesh(state, *mesh);
    state.counters["triangles"] = static_cast<double>(city.source.triangleCount());
}
BENCHMARK(CityNavmeshBuild)->Unit(benchmark::kMillisecond);

// Reading the baked file and handing it to the navigation system, as a scene start does.
void CityNavmeshLoad(benchmark::State& state) {
    const BakedCity& baked = bakedCity();
    if (baked.bytes == 0) {
        state.SkipWithError("the city could not be baked");
        return;
    }
    std::shared_ptr<const NavMesh> mesh;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        mesh = NavMesh::loadFile(baked.file, error);
        if (!mesh) state.SkipWithError(error.c_str());
        NavigationSystem navigation;
        navigation.setMesh(mesh);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (mesh) reportMesh(state, *mesh);
    state.counters["bytes"] = static_cast<double>(baked.bytes);
    // Per cent of one bake of the same surface; the goal is at most 5.
    state.counters["percentOfBuild"] =
        100.0 * seconds / static_cast<double>(state.iterations()) / baked.bakeSeconds;
}
BENCHMARK(CityNavmeshLoad)->Unit(benchmark::kMillisecond);

}  // namespace
