/*
 * Checks the built-in primitive meshes and a mesh assembled by hand through the setters. Both
 * tests lean on validate(), which returns an empty string for a sound mesh and otherwise a text
 * describing the problem. The second test builds one good quad, spoils copies of it in different
 * ways and finally clears the original.
 */
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

TEST(RenderMesh, PrimitivesAreValidWithUnitNormalsAndTheirSizes) {
    struct Case {
        Mesh::Primitive kind;
        Vec3 size;
    };
    const Case cases[] = {{Mesh::Primitive::Box, {1, 1, 1}},
                          {Mesh::Primitive::Plane, {10, 0, 10}},
                          {Mesh::Primitive::Sphere, {1, 1, 1}},
                          {Mesh::Primitive::Cylinder, {1, 2, 1}},
                          {Mesh::Primitive::Capsule, {1, 2, 1}}};
    for (const Case& c : cases) {
        auto mesh = Mesh::primitive(c.kind);
        SCOPED_TRACE(mesh->name());
        EXPECT_EQ(mesh->validate(), "");
        EXPECT_FALSE(mesh->triangles().empty());
        ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
        for (const Vec3& n : mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4);
        // Compared axis by axis because the plane is flat: it must measure 10 x 0 x 10.
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(mesh->bounds().size()[a], c.size[a], 1e-4);
        EXPECT_NEAR(glm::length(mesh->bounds().center), 0, 1e-4);
        // Normals point away from the centre (the plane's point up).
        for (std::size_t i = 0; i < mesh->vertices().size(); ++i)
            EXPECT_GE(glm::dot(mesh->normals()[i],
                               c.kind == Mesh::Primitive::Plane ? Vec3(0, 1, 0) : mesh->vertices()[i]),
                      -1e-4);
        EXPECT_EQ(Mesh::primitive(c.kind), mesh);  // shared, so renderers of it batch together
    }
}

TEST(RenderMesh, RunTimeMeshIsCheckedAndVersioned) {
    Mesh m("marks");
    const auto v0 = m.version();
    m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}});
    // Both triangles wind the same way: for 0, 2, 1 the cross product of (0,0,1) and (1,0,0) is
    // +y. Opposite windings would cancel at the shared vertices 1 and 2 when normals are averaged.
    m.setTriangles({0, 2, 1, 2, 3, 1});
    EXPECT_GT(m.version(), v0);
    EXPECT_EQ(m.validate(), "");
    EXPECT_NEAR(m.bounds().center.x, 0.5f, 1e-6);

    m.recalculateNormals();
    for (const Vec3& n : m.normals()) EXPECT_NEAR(std::abs(n.y), 1, 1e-5);

    struct Bad {
        const char* what;
        std::function<void(Mesh&)> spoil;
        const char* message;
    };
    const Bad bad[] = {
        {"index past the end",
         [](Mesh& x) {
             // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
             x.setTriangles({0, 1, 4});
         },
         "triangle index 4"},
        {"ragged triangle list",
         [](Mesh& x) {
             x.setTriangles({0, 1});
         },
         "multiple of 3"},
        {"colours short", [](Mesh& x) { x.setColors({Color::black()}); }, "colours"},
        {"texture coordinates short",
         [](Mesh& x) {
             x.setUv({{0, 0}});
         },
         "texture coordinates"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Each case spoils its own copy, so no damage carries over to the next case or to m.
        Mesh copy = m;
        b.spoil(copy);
        EXPECT_NE(copy.validate().find(b.message), std::string::npos) << copy.validate();
    }
    m.clear();
    // A mesh with nothing in it counts as valid.
    EXPECT_EQ(m.validate(), "");
    EXPECT_TRUE(m.vertices().empty());
}
