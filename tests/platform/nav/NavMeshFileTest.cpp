/*
 * Checks that a baked navigation mesh survives being written and read back, and that damaged bytes
 * are turned away. The file tests bake the shared crossing strips, then compare the reloaded mesh
 * with a fresh bake, pass one through the disk, or spoil chosen bytes before calling
 * NavMesh::load. The offsets below follow the file's own header and then Detour's tile layout, so
 * a change to either has to be matched here, or the damage lands on the wrong field. The hash is
 * pinned down as well, because it ties a stored mesh to its source and settings.
 */
#include "NavFixtures.h"

#include "platform/nav/NavHash.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string_view>

using namespace nav_test;

namespace {

// A failed bake is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value, and yields an empty vector.
std::vector<std::uint8_t> bakedFixtureBytes(const NavBakeSettings& settings = {}) {
    std::string error;
    auto mesh = NavMesh::bake(crossingStrips(), settings, 0x1234abcd5678ef00ull, error);
    EXPECT_TRUE(mesh) << error;
    return mesh ? mesh->serialise() : std::vector<std::uint8_t>{};
}

// The span points into the caller's characters and owns nothing, so the string has to outlive it;
// the literals passed in these tests do.
std::span<const std::uint8_t> text(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Where the first tile's Detour data begins: magic, version, hash, 13 settings, origin, count, size.
constexpr std::size_t kFirstTile = 4 + 4 + 8 + 13 * 4 + 12 + 4 + 4;
// Detour's tile header (version 7): 15 ints, 3 agent floats, bounds, quantisation = 100 bytes, then the
// vertices (3 floats each), then the polygons (a link index, then six vertex indices).
constexpr std::size_t kTileHeaderSize = 100;
// The first four offsets count from the start of the tile data, kPolyVertsAt from the start of one
// polygon, past its 4-byte link index. The bounds sit at 72 because 15 ints and 3 floats of 4
// bytes each precede them.
constexpr std::size_t kPolyCountAt = 24, kVertCountAt = 28, kLinkCountAt = 32, kBoundsAt = 72,
                      kPolyVertsAt = 4;
// kDetailTriCountAt counts from the start of one detail mesh record, where two 32-bit base indices
// and a one-byte vertex count come before the one-byte triangle count.
constexpr std::size_t kPolySize = 32, kLinkSize = 12, kDetailTriCountAt = 9;

// Copying with memcpy works at any alignment and takes the machine's byte order. There is no
// bounds check, so at + 4 must not pass the end of b.
std::uint32_t read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST(NavHash, IsFnv1aOfTheSourceThenTheSettings) {
    // Known FNV-1a results pin the algorithm: if it changed, hashes already stored in baked files
    // would no longer match their unchanged sources.
    EXPECT_EQ(fnv1a64(text("")), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64(text("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64(text("foobar")), 0x85944171f73967e8ull);
    const auto base = navSourceHash(text("walk"), {});
    EXPECT_NE(base, fnv1a64(text("walk")));
    EXPECT_NE(base, navSourceHash(text("walK"), {}));
    NavBakeSettings wider;
    wider.agentRadius = 0.35f;
    EXPECT_NE(base, navSourceHash(text("walk"), wider));
    EXPECT_EQ(base, navSourceHash(text("walk"), {}));
}

TEST(NavMeshFile, RoundTripKeepsTheHeaderTheBytesAndTheAnswers) {
    NavBakeSettings settings;
    settings.tileSize = 32;  // several tiles, so their links are rebuilt on load
    const std::vector<std::uint8_t> bytes = bakedFixtureBytes(settings);
    std::string error;
    NavMeshHeader header;
    ASSERT_TRUE(NavMesh::readHeader(bytes, header, error)) << error;
    EXPECT_EQ(header.version, NavMesh::kFileVersion);
    EXPECT_EQ(header.sourceHash, 0x1234abcd5678ef00ull);
    EXPECT_EQ(header.settings, settings);

    std::shared_ptr<const NavMesh> loaded = NavMesh::load(bytes, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->sourceHash(), header.sourceHash);
    EXPECT_EQ(loaded->settings(), settings);
    EXPECT_EQ(static_cast<std::uint32_t>(loaded->tileCount()), header.tileCount);
    // Byte equality means that whatever load rebuilds, such as the links between tiles, must not
    // show in what serialise writes.
    EXPECT_EQ(loaded->serialise(), bytes);

    std::string bakeError;
    NavigationSystem baked, read;
    // The hash of 0 differs from the one in the file on purpose or not, without effect here: only
    // the answers to queries are compared.
    baked.setMesh(NavMesh::bake(crossingStrips(), settings, 0, bakeError));
    read.setMesh(loaded);
    const NavPath a = baked.findPath({-8, kKerb, 5}, {8, kKerb, -5});
    const NavPath b = read.findPath({-8, kKerb, 5}, {8, kKerb, -5});
    // Checking for a complete route first keeps the next comparison from passing on two empty
    // paths. The corners must then match exactly, without a tolerance.
    EXPECT_EQ(b.status, NavPathStatus::Complete);
    EXPECT_EQ(a.corners, b.corners);
    EXPECT_EQ(baked.triangulation().vertices, read.triangulation().vertices);
}

TEST(NavMeshFile, SaveAndLoadFileRefusesAMissingOne) {
    const auto dir = std::filesystem::temp_directory_path() / "vantrel-navmesh-file-test";
    // Clears what an interrupted run may have left, so the check for the partial file sees only
    // this run's output.
    std::filesystem::remove_all(dir);
    std::string error;
    auto mesh = NavMesh::bake(crossingStrips(), {}, 5, error);
    ASSERT_TRUE(mesh);
    // The folder was just removed and "sub" is not created here, so save has to make the missing
    // parent folders itself.
    ASSERT_TRUE(mesh->save(dir / "sub" / "walk.navmesh", error)) << error;
    auto back = NavMesh::loadFile(dir / "sub" / "walk.navmesh", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sourceHash(), 5u);
    EXPECT_FALSE(std::filesystem::exists(dir / "sub" / "walk.navmesh.partial"));
    EXPECT_FALSE(NavMesh::loadFile(dir / "none.navmesh", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(NavMeshFile, BadBytesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = bakedFixtureBytes();
    // Stops the test before the cases below write at fixed offsets into a buffer that is too
    // short, as after a failed bake.
    ASSERT_GT(good.size(), kFirstTile + kTileHeaderSize);
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        const char* error;
    };
    // Most offsets follow from kFirstTile, which is 88: the tile count is at 80 and the first
    // tile's size at 84. The settings start at 16, after magic, version and hash, so a cut to 30
    // bytes leaves magic and version intact and falls inside the settings. 0x7fc00000 is the bit
    // pattern of a float NaN and 0x7f800000 that of infinity.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "wrong magic"},
        {"another file", [](auto& b) { b[0] = 'G'; }, "wrong magic"},
        {"newer version", [&](auto& b) { put32(b, 4, 2); }, "version 2"},
        {"cut in the header", [](auto& b) { b.resize(30); }, "truncated header"},
        {"cell size not a number", [&](auto& b) { put32(b, 16, 0x7fc00000u); }, "bad settings"},
        {"no tiles", [&](auto& b) { put32(b, kFirstTile - 8, 0); }, "tiles cannot fit"},
        {"a billion tiles", [&](auto& b) { put32(b, kFirstTile - 8, 1000000000u); }, "tiles cannot fit"},
        {"last byte lost", [](auto& b) { b.pop_back(); }, "cut short"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "stray bytes"},
        {"tile size word too small", [&](auto& b) { put32(b, kFirstTile - 4, 16); },
         "shorter than its header"},
        {"not Detour data", [](auto& b) { b[kFirstTile] ^= 0xff; }, "not Detour tile data"},
        {"link count changed", [&](auto& b) { put32(b, kFirstTile + kLinkCountAt, 1); },
         "where its counts call for"},
        {"vertex index out of range",
         [&](auto& b) {
             // The polygons start after a vertex block whose length depends on the bake, so the
             // count is read from the tile; each vertex takes 12 bytes.
             const std::size_t polys =
                 kFirstTile + kTileHeaderSize + 12u * read32(b, kFirstTile + kVertCountAt);
             const std::uint16_t bad = 0xfff0;
             std::memcpy(&b[polys + kPolyVertsAt], &bad, 2);
         },
         "names vertex"},
        {"a polygon without detail triangles",
         [&](auto& b) {
             // Skips the vertices, polygons and links to reach the first detail mesh record. The
             // counts are still the good ones, as each case spoils its own copy.
             const std::size_t details = kFirstTile + kTileHeaderSize +
                                         12u * read32(b, kFirstTile + kVertCountAt) +
                                         kPolySize * read32(b, kFirstTile + kPolyCountAt) +
                                         kLinkSize * read32(b, kFirstTile + kLinkCountAt);
             b[details + kDetailTriCountAt] = 0;
         },
         "detail mesh 0 has no edge on its polygon's outline"},
        {"bounds not a number", [&](auto& b) { put32(b, kFirstTile + kBoundsAt, 0x7f800000u); },
         "bad bounds"},
    };
    // The expected text is matched as well as the refusal, so a case fails if its damage is caught
    // by some other check than the one it is meant to reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.spoil(bytes);
        std::string error;
        EXPECT_FALSE(NavMesh::load(bytes, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(NavMeshFile, NoPrefixOrFlippedByteCrashesTheLoader) {
    const std::vector<std::uint8_t> good = bakedFixtureBytes();
    std::string error;
    // n stays below the full size, so each prefix lacks at least one byte and has to be refused.
    // The step of 7 also makes cuts in the middle of 4-byte fields.
    for (std::size_t n = 0; n < good.size(); n += 7)
        EXPECT_FALSE(NavMesh::load(std::span(good).first(n), error)) << n;
    // A flipped byte is refused or read as a mesh that still answers queries.
    std::mt19937 random(3);
    std::uniform_int_distribution<std::size_t> where(0, good.size() - 1);
    for (int i = 0; i < 400; ++i) {
        std::vector<std::uint8_t> bytes = good;
        // Exactly one bit changes, so the bytes always differ from the good ones. The generator's
        // fixed seed lets the same build repeat a failing flip.
        bytes[where(random)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        std::shared_ptr<const NavMesh> mesh = NavMesh::load(bytes, error);
        if (!mesh) continue;
        NavigationSystem nav;
        nav.setMesh(mesh);
        // The results are ignored because a flipped coordinate may rightly change them; the
        // queries only have to return.
        nav.nearestPoint({0, 0, 0}, 5);
        nav.findPath({-8, kKerb, 5}, {8, kKerb, -5});
        nav.triangulation();
    }
}

}  // namespace
