/*
 * Checks how navSourceFromGltf turns a glTF model into the triangles and areas of a NavSource.
 * Both tests build small models by hand from unit squares, convert them and read the vertices,
 * indices and areas back. Between them they cover the choice of meshes by name, nested and
 * repeated node placement, nodes that form a loop, and the error for a model with nothing to walk
 * on.
 */
#include "NavFixtures.h"

#include "platform/nav/NavSourceGltf.h"

#include <gtest/gtest.h>

namespace {

// Wound to face up: the first triangle's edges (0, 0, 1) and (1, 0, 1) have the cross product (0,
// 1, 0).
GltfMesh unitSquare(const char* name) {
    GltfPrimitive p;
    p.positions = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    p.indices = {0, 1, 2, 0, 2, 3};
    return {name, {p}};
}

TEST(NavSourceGltf, PlacesTheWalkingMeshesWhereTheirNodesPutThem) {
    GltfModel model;
    model.meshes = {unitSquare("Road"), unitSquare("Walk"), unitSquare("Crossings")};
    GltfNode district;  // moves its children 100 m east
    district.translation = {100, 0, 0};
    // Children are indices into model.nodes, so the order of that list below matters: 1 is the
    // sidewalk and 2 is crossingA, while crossingB stays a root.
    district.children = {1, 2};
    GltfNode sidewalk;
    sidewalk.mesh = 1;
    sidewalk.translation = {0, 0.15f, 0};
    sidewalk.scale = {4, 1, 2};
    GltfNode crossingA, crossingB, road;
    crossingA.mesh = crossingB.mesh = 2;
    crossingB.translation = {0, 0, 10};
    road.mesh = 0;
    model.nodes = {district, sidewalk, crossingA, crossingB, road};

    NavSource source;
    std::string error;
    ASSERT_TRUE(navSourceFromGltf(model, source, error)) << error;
    ASSERT_EQ(source.triangleCount(), 6u);  // the sidewalk and two crossings; the road is not walked
    // Each triangle's first corner is the square's (0, 0, 0); the sidewalk's far corner shows the scale.
    int walk = 0, crossings = 0;
    // Starts below every coordinate, so the first max already takes a real corner.
    Vec3 walkFar(-1e9f);
    for (std::size_t t = 0; t < source.triangleCount(); ++t) {
        const Vec3& first = source.vertices[source.indices[3 * t]];
        if (source.areas[t] == 1) {
            ++walk;
            EXPECT_EQ(first, Vec3(100, 0.15f, 0));
            for (int k = 0; k < 3; ++k)
                walkFar = glm::max(walkFar, source.vertices[source.indices[3 * t + k]]);
        } else {
            ++crossings;
            EXPECT_EQ(source.areas[t], 2);
            EXPECT_TRUE(first == Vec3(100, 0, 0) || first == Vec3(0, 0, 10)) << first.x << " " << first.z;
        }
    }
    EXPECT_EQ(walk, 2);
    EXPECT_EQ(crossings, 4);
    // The corner (1, 0, 1) scaled by (4, 1, 2), raised 0.15 and moved 100 east.
    EXPECT_EQ(walkFar, Vec3(104, 0.15f, 2));
}

TEST(NavSourceGltf, MeshesNoNodeShowsAreTakenAsTheyAreAndLoopsEnd) {
    GltfModel model;
    model.meshes = {unitSquare("Walk")};
    GltfNode a, b;
    a.children = {1};
    b.children = {0};  // a loop: neither is a root
    model.nodes = {a, b};
    NavSource source;
    std::string error;
    ASSERT_TRUE(navSourceFromGltf(model, source, error)) << error;
    EXPECT_EQ(source.triangleCount(), 2u);
    EXPECT_EQ(source.vertices[1], Vec3(0, 0, 1));

    GltfModel none;
    none.meshes = {unitSquare("Road")};
    EXPECT_FALSE(navSourceFromGltf(none, source, error));
    EXPECT_EQ(error, "no mesh \"Walk\" or \"Crossings\" in the model");
}

}  // namespace
