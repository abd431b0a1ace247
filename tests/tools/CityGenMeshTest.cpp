/*
 * Checks the geometry that the city generator's mesh functions append to a MeshPart. Each shape is
 * built into an empty part and handed to expectOutward with a point on its inner side, which tests
 * winding, normals and attribute counts triangle by triangle. A second test moves a material
 * between two builders and checks that the indices follow their vertices.
 */
#include "citygen/MeshBuilder.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <functional>

namespace {

// Every triangle must wind counter-clockwise seen from outside (its face normal points away from
// `inside`) and carry that normal on its vertices: a reversed face is culled and leaves a hole.
void expectOutward(const MeshPart& p, const Vec3& inside) {
    ASSERT_EQ(p.indices.size() % 3, 0u);
    ASSERT_FALSE(p.indices.empty());
    for (std::size_t i = 0; i < p.indices.size(); i += 3) {
        const Vec3 a = p.positions[p.indices[i]], b = p.positions[p.indices[i + 1]],
                   c = p.positions[p.indices[i + 2]];
        // For a = (0, 0, 0), b = (0, 0, 1), c = (1, 0, 0) this gives (0, 1, 0): the order is
        // counter-clockwise seen from above, so the face points up.
        const Vec3 n = glm::cross(b - a, c - a);
        if (glm::length(n) < 1e-9f) continue;  // the pole of a sphere
        const Vec3 centre = (a + b + c) / 3.0f;
        // The sign is meaningful only if `inside` lies behind the plane of every face, so a new
        // shape needs a point chosen that way.
        EXPECT_GT(glm::dot(n, centre - inside), 0) << "triangle " << i / 3;
        // A cosine of 0.99 allows about 8 degrees, so faces must be flat shaded. Normals averaged
        // across the sides of the 7-sided cylinder would lean much further.
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(glm::dot(glm::normalize(n), p.normals[p.indices[i + static_cast<std::size_t>(k)]]),
                      0.99f);
    }
    EXPECT_EQ(p.normals.size(), p.positions.size());
    EXPECT_EQ(p.uv.size(), p.positions.size());
    EXPECT_EQ(p.colors.size(), p.positions.size());
}

}  // namespace

TEST(CityGenMesh, EveryShapeFacesOutwards) {
    struct Case {
        const char* name;
        std::function<void(MeshPart&)> build;
        Vec3 inside;
    };
    const Case cases[] = {
        {"box",
         [](MeshPart& p) {
             mesh::box(p, {1, 0, 2}, {3, 4, 7}, mesh::kAllFaces);
         },
         {2, 2, 4.5f}},
        {"yawed box",
         [](MeshPart& p) {
             // The local centre (0, 1.5, 0) lies on the yaw axis, so the inner point is the same
             // for any angle.
             mesh::box(p, Frame::yawed({5, 0, 5}, 37), {-1, 0, -2}, {1, 3, 2}, mesh::kAllFaces);
         },
         {5, 1.5f, 5}},
        {"facing box",
         [](MeshPart& p) {
             mesh::box(p, Frame::facing({0, 0, 0}, {-1, 0, 0}), {-1, 0, -1}, {1, 2, 1});
         },
         {0, 1, 0}},
        {"cylinder",
         [](MeshPart& p) {
             mesh::cylinder(p, {0, 0, 0}, 1, 0.5f, 3, 7, true);
         },
         {0, 1.5f, 0}},
        {"cone",
         [](MeshPart& p) {
             mesh::cylinder(p, {0, 0, 0}, 1, 0, 3, 6, false);
         },
         {0, 1, 0}},
        {"sphere",
         [](MeshPart& p) {
             mesh::sphere(p, {1, 2, 3}, {2, 1, 2}, 7, 4);
         },
         {1, 2, 3}},
        {"gable along x",
         [](MeshPart& p) {
             mesh::gable(p, {0, 5, 0}, {10, 5, 6}, 3, true);
         },
         {5, 5.5f, 3}},
        {"gable along z",
         [](MeshPart& p) {
             mesh::gable(p, {0, 5, 0}, {6, 5, 10}, 3, false);
         },
         {3, 5.5f, 5}},
        {"flat", [](MeshPart& p) { mesh::flat(p, 0, 0, 4, 2, 0.15f); }, {2, 0, 1}},
        {"disc",
         [](MeshPart& p) {
             // A disc encloses nothing, so a point one unit below it makes up the outward side.
             mesh::disc(p, {0, 1, 0}, 2, 8);
         },
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPart p;
        c.build(p);
        expectOutward(p, c.inside);
    }
}

TEST(CityGenMesh, MovingAMaterialKeepsItsTrianglesWhole) {
    MeshBuilder from("From"), to("To");
    mesh::flat(to.part("Stone"), 0, 0, 1, 1, 0);
    mesh::box(from.part("Stone"), {0, 0, 0}, {1, 1, 1}, mesh::kPosX);
    mesh::flat(from.part("Grass"), 0, 0, 1, 1, 0);
    from.moveTo("Stone", to);
    // Moving a name the source does not have must leave the counts below unchanged.
    from.moveTo("Missing", to);
    EXPECT_FALSE(from.parts().count("Stone"));
    EXPECT_EQ(from.vertexCount(), 4u);
    const MeshPart& stone = to.part("Stone");
    ASSERT_EQ(stone.positions.size(), 8u);
    ASSERT_EQ(stone.indices.size(), 12u);
    // The moved quad's triangles point at its own vertices, after the four that were there.
    for (std::size_t i = 6; i < 12; ++i) {
        // The moved indices have to be raised by the 4 vertices already there, so 0 becomes 4.
        // Left as they were, they would reach the first quad, whose corners at x = 0 fail the next
        // check.
        EXPECT_GE(stone.indices[i], 4u);
        EXPECT_FLOAT_EQ(stone.positions[stone.indices[i]].x, 1.0f);
    }
}
