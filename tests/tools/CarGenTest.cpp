/*
 * Runs the car generator as a separate program and calls its polygon helper directly. The first
 * test generates into a temporary directory and compares the result byte for byte with the
 * checked-in models, the second feeds it bad arguments, and the last passes degenerate polygons to
 * the helper.
 */
#include "cargen/Faces.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace {

// Maps file name to full contents. Binary mode matters because the bytes are compared exactly.
std::map<std::string, std::string> filesUnder(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        out[e.path().filename().string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
}

}  // namespace

TEST(CarGen, TheCheckedInModelsAreTheGeneratorsOwnBytes) {
    TempDir dir;
    const CommandResult run = runCommand("'" VANTREL_CARGEN "' --out '" + dir.path().string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto made = filesUnder(dir.path());
    const auto kept = filesUnder(fs::path(VANTREL_ASSETS_DIR) / "cars");
    // Fixing the count first stops a run that wrote nothing from passing the loop below without a
    // single comparison.
    ASSERT_EQ(made.size(), 5u);
    for (const auto& [name, bytes] : made) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(kept.count(name)) << "scripts/make-cars was not run";
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' binary contents.
        EXPECT_TRUE(kept.at(name) == bytes) << "scripts/make-cars was not run";
    }
    // The loop only looks up generated names; equal counts also rule out leftover models that the
    // generator no longer makes.
    EXPECT_EQ(kept.size(), made.size());
}

TEST(CarGen, ABadCommandLineIsRefused) {
    // In turn: no arguments, an option without its value, no --out at all, and one argument too
    // many.
    for (const char* args : {"", "--out", "--seed 1", "--out a b"}) {
        SCOPED_TRACE(args);
        const CommandResult run = runCommand("'" VANTREL_CARGEN "' " + std::string(args));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("usage: vantrel_cargen --out DIR"), std::string::npos);
    }
}

// A ring's segment with its inner edge at the centre has two corners in one place; it must still get
// a texture space (a NaN there makes the model unreadable) and face away from the inside.
TEST(CarGen, APolygonWithCoincidingCornersStaysReadable) {
    MeshPart p;
    // Four corners, two of them equal, must collapse to three vertices and a single triangle.
    carmesh::polygon(p, {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {-1, 0, 0});
    ASSERT_EQ(p.positions.size(), 3u);
    ASSERT_EQ(p.indices.size(), 3u);
    for (const Vec2& uv : p.uv) EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    for (const Vec3& n : p.normals) EXPECT_NEAR(n.x, 1, 1e-5f);
    const Vec3 a = p.positions[p.indices[0]], b = p.positions[p.indices[1]], c = p.positions[p.indices[2]];
    EXPECT_GT(glm::cross(b - a, c - a).x, 0) << "wound counter-clockwise seen from outside";

    MeshPart none;
    // Two pairs of equal corners leave only a line segment.
    carmesh::polygon(none, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {0, -1, 0});
    EXPECT_TRUE(none.positions.empty()) << "a polygon without area adds nothing";
}
