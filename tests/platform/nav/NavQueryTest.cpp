#include "NavFixtures.h"

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"

#include <gtest/gtest.h>

#include <random>

using namespace nav_test;

namespace {

std::shared_ptr<const NavMesh> bakeFixture(const NavBakeSettings& settings = {}) {
    std::string error;
    std::shared_ptr<const NavMesh> mesh = NavMesh::bake(crossingStrips(), settings, 1, error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

struct Walkway : ::testing::Test {
    NavigationSystem nav;
    void SetUp() override { nav.setMesh(bakeFixture()); }
};

TEST_F(Walkway, NearestPointKeepsToTheAreasOfTheMask) {
    const Vec3 overCrossing{0, 0.5f, 0};
    auto crossing = nav.nearestPoint(overCrossing, 1.0f, navAreaBit(2));
    ASSERT_TRUE(crossing);
    EXPECT_EQ(crossing->area, 2);
    EXPECT_NEAR(crossing->position.y, 0, kHeightTolerance);
    EXPECT_NEAR(crossing->position.x, 0, 0.01f);

    // The sidewalk begins 2 m away (plus the agent's clearance): out of reach within 1 m.
    EXPECT_FALSE(nav.nearestPoint(overCrossing, 1.0f, navAreaBit(1)));
    auto sidewalk = nav.nearestPoint(overCrossing, 5.0f, navAreaBit(1));
    ASSERT_TRUE(sidewalk);
    EXPECT_EQ(sidewalk->area, 1);
    EXPECT_NEAR(sidewalk->position.y, kKerb, kHeightTolerance);
    EXPECT_GE(std::abs(sidewalk->position.z), 2.0f);
    EXPECT_NEAR(sidewalk->distance, glm::distance(overCrossing, sidewalk->position), 1e-4f);
    EXPECT_GT(sidewalk->distance, 1.0f);
}

TEST_F(Walkway, FindsNoPointFarOffTheSurface) {
    struct Case {
        Vec3 point;
        float maxDistance;
    };
    const Case misses[] = {
        {{0, 0, 50}, 5},       // far to the north
        {{25, kKerb, 4}, 10},  // 15 m beyond the strip's end
        {{0, 30, 4}, 10},      // high above it
        {{0, 0, 0}, 0},        // a distance of nothing
        {{0, 0, 0}, -1},        {{NAN, 0, 0}, 10},
        {{1e30f, 0, 0}, 1e30f},  // absurd numbers are refused, not searched
    };
    for (const Case& c : misses) {
        SCOPED_TRACE(::testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        EXPECT_FALSE(nav.nearestPoint(c.point, c.maxDistance));
    }
    // Within reach, the point found is the strip's end, no farther than asked.
    auto end = nav.nearestPoint({25, kKerb, 4}, 20);
    ASSERT_TRUE(end);
    // The agent's radius (0.3 m) is kept from the edge, rounded up to whole 0.2 m cells.
    EXPECT_NEAR(end->position.x, 10 - 0.4f, 0.05f);
}

TEST_F(Walkway, TriangulationCoversBothAreasAndStaysOnTheFixture) {
    const NavTriangulation& t = nav.triangulation();
    ASSERT_EQ(t.indices.size(), 3 * t.areas.size());
    float area[3] = {0, 0, 0};
    for (std::size_t i = 0; i < t.areas.size(); ++i) {
        ASSERT_TRUE(t.areas[i] == 1 || t.areas[i] == 2);
        const Vec3 a = t.vertices[t.indices[3 * i]], b = t.vertices[t.indices[3 * i + 1]],
                   c = t.vertices[t.indices[3 * i + 2]];
        area[t.areas[i]] += 0.5f * glm::length(glm::cross(b - a, c - a));
    }
    for (const Vec3& v : t.vertices) {
        EXPECT_LE(std::abs(v.x), 10.0f);
        EXPECT_LE(std::abs(v.z), 7.0f);
        if (std::abs(v.z) > 2.5f) {
            EXPECT_NEAR(v.y, kKerb, kHeightTolerance);
        }
        if (std::abs(v.z) < 1.5f) {
            EXPECT_NEAR(v.y, 0, kHeightTolerance);
        }
    }
    // Two 20 x 5 m strips and a 3 x 4 m crossing, less the 0.4 m clearance along their open edges.
    EXPECT_GT(area[1], 155.0f) << area[1] << " " << area[2];
    EXPECT_LT(area[1], 170.0f);
    EXPECT_GT(area[2], 8.0f);
    EXPECT_LT(area[2], 10.0f);
    // The box is the surface's, not its tiles'.
    EXPECT_NEAR(nav.boundsMin().x, -9.6f, 0.05f);
    EXPECT_NEAR(nav.boundsMax().x, 9.6f, 0.05f);
    EXPECT_NEAR(nav.boundsMax().z, 6.6f, 0.05f);
}

TEST_F(Walkway, RandomPointsLieOnTheAreasAsked) {
    std::mt19937 random(7);
    int onCrossing = 0;
    for (int i = 0; i < 300; ++i) {
        auto any = nav.randomPoint(random);
        ASSERT_TRUE(any);
        auto back = nav.nearestPoint(any->position, 0.2f);
        ASSERT_TRUE(back) << any->position.x << " " << any->position.z;
        onCrossing += any->area == 2;
        auto crossing = nav.randomPoint(random, navAreaBit(2));
        ASSERT_TRUE(crossing);
        EXPECT_EQ(crossing->area, 2);
        EXPECT_LE(std::abs(crossing->position.x), 1.5f);
        EXPECT_LE(std::abs(crossing->position.z), 2.2f);
    }
    // The crossing is about 5 % of the surface; spread by area, a few land there, not a third.
    EXPECT_GT(onCrossing, 2);
    EXPECT_LT(onCrossing, 40);
    EXPECT_FALSE(nav.randomPoint(random, navAreaBit(3)));
}

TEST(NavigationSystem, AnEmptySurfaceFindsNothing) {
    NavigationSystem nav;
    std::mt19937 random(1);
    EXPECT_FALSE(nav.nearestPoint({0, 0, 0}, 100));
    EXPECT_EQ(nav.findPath({0, 0, 0}, {1, 0, 0}).status, NavPathStatus::Invalid);
    EXPECT_TRUE(nav.triangulation().indices.empty());
    EXPECT_FALSE(nav.randomPoint(random));
}

// A route from the north strip to the south one, on one tile and on tiles of 6.4 m.
class WalkwayPath : public ::testing::TestWithParam<int> {};

TEST_P(WalkwayPath, CrossesTheRoadOnTheCrossing) {
    NavBakeSettings settings;
    settings.tileSize = GetParam();
    NavigationSystem nav;
    nav.setMesh(bakeFixture(settings));
    if (GetParam() < 64) {
        EXPECT_GT(nav.mesh()->tileCount(), 4);
    }
    const Vec3 from{-8, kKerb, 5}, to{8, kKerb, -5};

    NavPath path = nav.findPath(from, to);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(glm::distance(path.corners.front(), from), 0.05f);
    EXPECT_LT(glm::distance(path.corners.back(), to), 0.05f);
    // The road is crossed (z passes 0) between the crossing's edges, nowhere else.
    bool crossed = false;
    for (std::size_t i = 1; i < path.corners.size(); ++i) {
        const Vec3 a = path.corners[i - 1], b = path.corners[i];
        if ((a.z > 0) == (b.z > 0)) continue;
        const float x = a.x + (b.x - a.x) * (a.z / (a.z - b.z));
        EXPECT_LE(std::abs(x), 1.5f);
        crossed = true;
    }
    EXPECT_TRUE(crossed);
    EXPECT_GT(path.length(), glm::distance(from, to));
    EXPECT_LT(path.length(), 1.3f * (glm::distance(from, Vec3(0, 0, 0)) + glm::distance(Vec3(0, 0, 0), to)));

    // Without the crossing the south strip cannot be reached: a partial route to the nearest point.
    NavPath walkOnly = nav.findPath(from, to, navAreaBit(1));
    ASSERT_EQ(walkOnly.status, NavPathStatus::Partial);
    EXPECT_GT(walkOnly.corners.back().z, 2.0f);
    EXPECT_LT(glm::distance(walkOnly.corners.back(), to), glm::distance(from, to));

    // An end off the surface gives no route at all.
    EXPECT_EQ(nav.findPath(from, {0, 0, 40}).status, NavPathStatus::Invalid);
}

INSTANTIATE_TEST_SUITE_P(Tiles, WalkwayPath, ::testing::Values(256, 32));

TEST(NavMeshBake, TrianglesWoundEitherWayAreWalkable) {
    NavSource down;
    addRect(down, 0, 10, 0, 10, 0, 1);
    for (std::size_t i = 0; i < down.indices.size(); i += 3)
        std::swap(down.indices[i + 1], down.indices[i + 2]);
    std::string error;
    auto mesh = NavMesh::bake(down, {}, 0, error);
    ASSERT_TRUE(mesh) << error;
    NavigationSystem nav;
    nav.setMesh(std::move(mesh));
    EXPECT_TRUE(nav.nearestPoint({5, 0.2f, 5}, 0.5f));
}

TEST(NavMeshBake, RefusesBadSourcesAndSettings) {
    struct Case {
        const char* name;
        void (*spoil)(NavSource&, NavBakeSettings&);
        const char* error;
    };
    const Case cases[] = {
        {"empty", [](NavSource& s, NavBakeSettings&) { s = {}; }, "no triangles"},
        {"index past the vertices", [](NavSource& s, NavBakeSettings&) { s.indices[4] = 99; }, "past the"},
        {"half a triangle", [](NavSource& s, NavBakeSettings&) { s.indices.pop_back(); }, "whole triangles"},
        {"area 0", [](NavSource& s, NavBakeSettings&) { s.areas[1] = 0; }, "has area 0"},
        {"area 17", [](NavSource& s, NavBakeSettings&) { s.areas[1] = 17; }, "has area 17"},
        {"areas missing", [](NavSource& s, NavBakeSettings&) { s.areas.pop_back(); }, "areas for"},
        {"not a number", [](NavSource& s, NavBakeSettings&) { s.vertices[2].y = NAN; }, "finite"},
        {"cell size 0", [](NavSource&, NavBakeSettings& b) { b.cellSize = 0; }, "cell size"},
        {"tiny tiles", [](NavSource&, NavBakeSettings& b) { b.tileSize = 4; }, "tile size"},
        {"too large",
         [](NavSource& s, NavBakeSettings&) {
             s.vertices[0] = {-1e6f, 0, -1e6f};
         },
         "too large"},
        {"all too steep",
         [](NavSource& s, NavBakeSettings&) {
             for (Vec3& v : s.vertices) v.y = v.z;  // a 45 degree slope
         },
         "nothing of the source is walkable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavSource source = crossingStrips();
        NavBakeSettings settings;
        c.spoil(source, settings);
        std::string error;
        EXPECT_FALSE(NavMesh::bake(source, settings, 0, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
