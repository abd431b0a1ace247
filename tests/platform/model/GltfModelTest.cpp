/*
 * Checks writing and reading of binary and text glTF models, and the cache on top of the loader.
 * One small model built in code is written out, read back and compared, or damaged to see that the
 * loader and the writer refuse it. Failures are reported as an empty or false result plus a text
 * in the error argument, so the tests look at both. The cache test relies on file times to tell a
 * rewritten file from the one it has already loaded.
 */
#include "platform/model/GltfModel.h"
#include "platform/model/ModelCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The quad fills each vertex attribute while the triangle has positions alone, so both full and
// missing attributes go through a round trip. The quad's two triangles share the diagonal from 0
// to 2. The second material glows brighter than 1 and carries the night flag.
GltfModel twoMeshes() {
    GltfModel m;
    m.materials.push_back({"Paint", Color{0.8f, 0.2f, 0.1f, 1}, Color::black(), false});
    m.materials.push_back({"Window", Color{0.1f, 0.1f, 0.2f, 1}, Color{3.0f, 2.4f, 1.2f, 1}, true});
    GltfPrimitive quad;
    quad.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    quad.normals.assign(4, Vec3(0, 0, 1));
    quad.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.material = 0;
    GltfPrimitive tri;
    tri.positions = {{0, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    tri.indices = {0, 1, 2};
    tri.material = 1;
    m.meshes.push_back({"Walls", {quad}});
    m.meshes.push_back({"Windows", {tri}});
    return m;
}

// The folder is named after the running test, which keeps tests apart, and is removed with its
// contents at the end of the scope. It must be created inside a test, because current_test_info()
// is null outside one.
struct TempDir {
    fs::path path = fs::temp_directory_path() /
                    ("vantrel-gltf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(GltfModel, WritesAndReadsMeshesMaterialsAndTheNightExtra) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(twoMeshes().writeGlb(dir.path / "block.glb", error)) << error;
    auto model = GltfModel::load(dir.path / "block.glb", error);
    ASSERT_TRUE(model) << error;

    const GltfMesh* walls = model->findMesh("Walls");
    ASSERT_TRUE(walls);
    ASSERT_EQ(walls->primitives.size(), 1u);
    const GltfPrimitive& p = walls->primitives[0];
    EXPECT_EQ(p.positions[2], Vec3(1, 1, 0));
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(p.colors[1], (Color{0, 1, 0, 1}));
    EXPECT_EQ(p.uv[3], Vec2(0, 1));
    EXPECT_EQ(model->materials[p.material].name, "Paint");
    EXPECT_FALSE(model->materials[p.material].nightEmissive);

    const GltfMesh* windows = model->findMesh("Windows");
    ASSERT_TRUE(windows);
    // Missing normals stay missing; the loader does not make them up.
    EXPECT_TRUE(windows->primitives[0].normals.empty());
    const GltfMaterial& glass = model->materials[windows->primitives[0].material];
    EXPECT_TRUE(glass.nightEmissive);
    // Emissive brighter than glTF's 0..1 factor survives through the strength extra.
    EXPECT_NEAR(glass.emissive.r, 3.0f, 1e-5f);
    EXPECT_NEAR(glass.emissive.b, 1.2f, 1e-5f);
    EXPECT_EQ(model->findMesh("Roof"), nullptr);
}

// Two separately built but equal models are compared, so the output may not depend on addresses or
// on time.
TEST(GltfModel, SameModelGivesTheSameBytes) {
    std::vector<unsigned char> a, b;
    std::string error;
    ASSERT_TRUE(twoMeshes().toGlb(a, error)) << error;
    ASSERT_TRUE(twoMeshes().toGlb(b, error)) << error;
    EXPECT_EQ(a, b);
}

TEST(GltfModel, RefusesBrokenBytesWithAReason) {
    std::vector<unsigned char> good;
    std::string error;
    ASSERT_TRUE(twoMeshes().toGlb(good, error));
    // The lengths stop at different stages: no bytes, the magic alone, the 12-byte file header
    // alone, a point inside the JSON chunk, half of the data, and the full data without its last 8
    // bytes.
    for (std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{12}, std::size_t{40}, good.size() / 2,
                            good.size() - 8}) {
        std::vector<unsigned char> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        // Cleared so that a message left by the previous cut cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(GltfModel::parse(bytes, error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty()) << "cut at " << cut;
    }
}

TEST(GltfModel, RefusesWritingMeshesWhoseIndicesPassTheVertices) {
    GltfModel m = twoMeshes();
    // The quad has four vertices, so the highest valid index is 3. The error has to name the mesh.
    m.meshes[0].primitives[0].indices = {0, 1, 9};
    std::vector<unsigned char> bytes;
    std::string error;
    EXPECT_FALSE(m.toGlb(bytes, error));
    EXPECT_NE(error.find("Walls"), std::string::npos);
}

TEST(GltfModel, ATextModelReadsBuffersOnlyFromItsOwnFolder) {
    TempDir dir;
    fs::create_directories(dir.path / "models");
    {
        std::ofstream secret(dir.path / "secret.bin", std::ios::binary);
        // 36 bytes hold three positions of three 4-byte floats, so the buffer has the right size
        // and the refusal below can only come from its path.
        secret << std::string(36, '\0');
    }
    const std::string gltf = R"({"asset": {"version": "2.0"},
        "buffers": [{"uri": "../secret.bin", "byteLength": 36}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
        "meshes": [{"name": "M", "primitives": [{"attributes": {"POSITION": 0}}]}]})";
    {
        // The inner block closes the stream, which puts the text on disk before the loader opens
        // the file.
        std::ofstream out(dir.path / "models" / "m.gltf");
        out << gltf;
    }
    std::string error;
    EXPECT_FALSE(GltfModel::load(dir.path / "models" / "m.gltf", error));
    EXPECT_FALSE(error.empty());

    // The same buffer beside the model is fine.
    fs::copy_file(dir.path / "secret.bin", dir.path / "models" / "near.bin");
    std::string local = gltf;
    // 13 is the length of "../secret.bin", so the whole path is replaced.
    local.replace(local.find("../secret.bin"), 13, "near.bin");
    {
        std::ofstream out(dir.path / "models" / "ok.gltf");
        out << local;
    }
    auto model = GltfModel::load(dir.path / "models" / "ok.gltf", error);
    ASSERT_TRUE(model) << error;
    // The primitive lists no indices; the loader supplies one for each of the three vertices.
    EXPECT_EQ(model->meshes[0].primitives[0].indices.size(), 3u);
}

TEST(ModelCache, SharesALoadedModelAndReadsARewrittenFileAgain) {
    TempDir dir;
    std::string error;
    const fs::path file = dir.path / "m.glb";
    ASSERT_TRUE(twoMeshes().writeGlb(file, error));
    auto first = loadModelCached(file, error);
    ASSERT_TRUE(first) << error;
    // The same file spelled with an extra "." must give the same shared model, not an equal second
    // one.
    EXPECT_EQ(loadModelCached(dir.path / "." / "m.glb", error), first);

    GltfModel changed = twoMeshes();
    changed.meshes[0].name = "Facade";
    ASSERT_TRUE(changed.writeGlb(file, error));
    // The rewrite can fall within the same tick of the file clock as the first write, so the time
    // is pushed ahead to make the change visible to the cache.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    auto second = loadModelCached(file, error);
    ASSERT_TRUE(second) << error;
    EXPECT_TRUE(second->findMesh("Facade"));

    // A missing file gives an empty result, and the error names the file.
    EXPECT_FALSE(loadModelCached(dir.path / "missing.glb", error));
    EXPECT_NE(error.find("missing.glb"), std::string::npos);
}
