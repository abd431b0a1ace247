/*
 * Models street furniture from boxes, cylinders, spheres and discs, each put in a part named after
 * its material. Sizes are fixed offsets in metres from the piece's foot. Pieces that take a Frame
 * can be turned, while those that take a plain foot stay lined up with the world axes. The lamp
 * and the lantern also return where their light belongs, and trees draw from the shared random
 * generator, so changing the order or number of draws alters what is built after them.
 */
#include "Furniture.h"

namespace furniture {

Vec3 streetLamp(MeshBuilder& out, MeshBuilder& glow, const Frame& f) {
    MeshPart& pole = out.part("LampPole");
    const unsigned sides = mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ;
    mesh::box(pole, f, {-0.1f, 0, -0.1f}, {0.1f, kLampHeight, 0.1f}, sides);
    // The arm runs from the pole's face at z = 0.1 to z = 1.4, where the lamp head begins.
    mesh::box(pole, f, {-0.05f, kLampHeight - 0.12f, 0.1f}, {0.05f, kLampHeight, kLampReach - 0.2f},
              mesh::kPosY);
    mesh::box(pole, f, {-0.22f, kLampHeight - 0.1f, kLampReach - 0.2f},
              {0.22f, kLampHeight + 0.08f, kLampReach + 0.45f},
              mesh::kPosY | mesh::kNegX | mesh::kPosX | mesh::kPosZ);
    mesh::box(glow.part("LampHead"), f, {-0.22f, kLampHeight - 0.16f, kLampReach - 0.2f},
              {0.22f, kLampHeight - 0.1f, kLampReach + 0.45f}, mesh::kNegY);
    // The light sits at 6.6 m, 0.24 m under the glowing face at 6.84 m so that the head does not
    // enclose it, and 1.7 m out, close to the middle of the head (1.4 to 2.05).
    return f.map({0, kLampHeight - 0.4f, kLampReach + 0.1f});
}

Vec3 parkLantern(MeshBuilder& out, MeshBuilder& glow, const Frame& f) {
    mesh::box(out.part("LampPole"), f, {-0.07f, 0, -0.07f}, {0.07f, 3.6f, 0.07f},
              mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ);
    mesh::box(glow.part("LampHead"), f, {-0.2f, 3.6f, -0.2f}, {0.2f, 4.1f, 0.2f}, mesh::kAllFaces);
    mesh::box(out.part("LampPole"), f, {-0.26f, 4.1f, -0.26f}, {0.26f, 4.2f, 0.26f}, mesh::kAllFaces);
    // Halfway up the glowing box, which spans 3.6 to 4.1 m.
    return f.map({0, 3.85f, 0});
}

void bench(MeshBuilder& out, const Frame& f) {
    MeshPart& wood = out.part("BenchWood");
    MeshPart& metal = out.part("Metal");
    mesh::box(wood, f, {-0.9f, 0.42f, -0.22f}, {0.9f, 0.48f, 0.22f}, mesh::kAllFaces);
    // The backrest is on the -z side, which makes the sitter face +z.
    mesh::box(wood, f, {-0.9f, 0.6f, -0.3f}, {0.9f, 0.9f, -0.24f}, mesh::kAllFaces);
    for (float x : {-0.75f, 0.75f})
        mesh::box(metal, f, {x - 0.04f, 0, -0.3f}, {x + 0.04f, 0.9f, 0.2f},
                  mesh::kNegX | mesh::kPosX | mesh::kPosZ);
}

void bin(MeshBuilder& out, const Vec3& foot) {
    mesh::box(out.part("BinGreen"), foot - Vec3(0.28f, 0, 0.28f), foot + Vec3(0.28f, 0.95f, 0.28f));
}

void tree(MeshBuilder& out, Rng& rng, const Vec3& foot, float scale, bool conifer) {
    const float trunk = 2.4f * scale;
    // The trunk is drawn 0.6 * scale taller than its nominal height so that it ends inside the
    // leaves. At scale 1 it reaches 3.0 m, while a round crown centred at 4.0 m starts between 1.4
    // and 2.1 m.
    mesh::cylinder(out.part("Trunk"), foot, 0.18f * scale, 0.12f * scale, trunk + 0.6f * scale, 5, false);
    // Drawn before the conifer branch, so a conifer uses up this number too although it ignores
    // the leaf colour.
    const float pickLeaf = rng.unit();
    const char* leaf = pickLeaf < 0.4f ? "Foliage" : pickLeaf < 0.75f ? "FoliageLight" : "FoliageDark";
    if (conifer) {
        // Two overlapping cones, their top radius 0: at scale 1 the lower spans 1.44 to 7.94 m and
        // the upper 4.94 to 9.44 m.
        mesh::cylinder(out.part("FoliageDark"), foot + Vec3(0, trunk * 0.6f, 0), 1.9f * scale, 0,
                       6.5f * scale, 7, false);
        mesh::cylinder(out.part("FoliageDark"), foot + Vec3(0, trunk * 0.6f + 3.5f * scale, 0), 1.4f * scale,
                       0, 4.5f * scale, 7, false);
        return;
    }
    const Vec3 crown = foot + Vec3(0, trunk + 1.6f * scale, 0);
    // One width serves x and z, keeping the crown round from above; its height is drawn
    // separately.
    const float w = rng.range(1.9f, 2.6f) * scale;
    mesh::sphere(out.part(leaf), crown, {w, rng.range(1.9f, 2.6f) * scale, w}, 6, 4);
}

void busShelter(MeshBuilder& out, MeshBuilder& glow, const Frame& f) {
    MeshPart& metal = out.part("Metal");
    MeshPart& glass = out.part("ShelterGlass");
    for (float x : {-2.0f, 2.0f})
        for (float z : {-0.7f, 0.6f})
            mesh::box(metal, f, {x - 0.05f, 0, z - 0.05f}, {x + 0.05f, 2.5f, z + 0.05f});
    mesh::box(metal, f, {-2.15f, 2.5f, -0.85f}, {2.15f, 2.65f, 0.85f}, mesh::kAllFaces);
    mesh::box(glass, f, {-1.95f, 0.3f, -0.72f}, {1.95f, 2.3f, -0.68f}, mesh::kAllFaces);
    mesh::box(glass, f, {-2.02f, 0.3f, -0.65f}, {-1.98f, 2.3f, 0.3f}, mesh::kAllFaces);
    mesh::box(glow.part("ShelterSign"), f, {1.3f, 0.2f, -0.66f}, {1.9f, 2.0f, -0.62f}, mesh::kPosZ);
    // Only the origin moves, so the bench faces the road like the shelter. Its back ends at z =
    // -0.5, clear of the rear glass at -0.68, and its seat ends at x = 0.5, short of the sign at
    // 1.3.
    bench(out, Frame{f.map({-0.4f, 0, -0.2f}), f.right, f.forward});
    // The stop pole stands beyond the roof edge at x = 2.15, and its sign is lit on both faces.
    mesh::cylinder(metal, f.map({2.6f, 0, 0.4f}), 0.05f, 0.05f, 2.8f, 5, false);
    mesh::box(glow.part("ShelterSign"), f, {2.35f, 2.4f, 0.37f}, {2.85f, 2.9f, 0.43f},
              mesh::kPosZ | mesh::kNegZ);
}

void planter(MeshBuilder& out, Rng& rng, const Vec3& foot) {
    mesh::box(out.part("Planter"), foot + Vec3(-1.5f, 0, -1.5f), foot + Vec3(1.5f, 0.55f, 1.5f));
    mesh::flat(out.part("Grass"), foot.x - 1.35f, foot.z - 1.35f, foot.x + 1.35f, foot.z + 1.35f,
               foot.y + 0.5f);
    // Raised by 0.5 m so the trunk starts at the level of the grass.
    tree(out, rng, foot + Vec3(0, 0.5f, 0), 1.0f);
}

void fountain(MeshBuilder& solid, MeshBuilder& out, const Vec3& foot) {
    MeshPart& stone = solid.part("Stone");
    mesh::ring(stone, foot, 5.6f, 6.1f, 0.65f, 16);
    // Each piece starts where the one below ends: 1.7, then 1.7 + 0.45 = 2.15, then 3.15 m, with
    // the ball at 3.3 sunk a little into the top.
    mesh::cylinder(stone, foot, 0.9f, 0.7f, 1.7f, 10, true);
    mesh::cylinder(stone, foot + Vec3(0, 1.7f, 0), 0.7f, 2.2f, 0.45f, 12, true);
    mesh::cylinder(stone, foot + Vec3(0, 2.15f, 0), 0.35f, 0.25f, 1.0f, 8, true);
    mesh::sphere(stone, foot + Vec3(0, 3.3f, 0), Vec3(0.35f), 8, 5);
    mesh::disc(out.part("Water"), foot + Vec3(0, 0.5f, 0), 5.6f, 16);
    // 2 cm above the bowl's top at 2.15 m, so the two surfaces do not flicker through each other.
    mesh::disc(out.part("Water"), foot + Vec3(0, 2.17f, 0), 2.1f, 12);
}

void trafficSignalPole(MeshBuilder& out) {
    MeshPart& pole = out.part("LampPole");
    mesh::cylinder(pole, {0, 0, 0}, 0.09f, 0.08f, 4.3f, 6, true);
    MeshPart& housing = out.part("TrafficHousing");
    mesh::box(housing, {-0.2f, 3.05f, -0.12f}, {0.2f, 4.2f, 0.15f}, mesh::kAllFaces);
    for (int i = 0; i < 3; ++i) {
        // Taking the lamp's own offset keeps each hood above its lamp if the spacing changes.
        const Vec3 c = trafficLampOffset(i);
        mesh::box(housing, {c.x - 0.17f, c.y + 0.12f, 0.15f}, {c.x + 0.17f, c.y + 0.16f, 0.35f},
                  mesh::kAllFaces);
    }
}

// Centred on its own origin, since the object that uses it supplies the position. The material
// name must exist in the export table, or writing the mesh fails.
void trafficSignalLamp(MeshBuilder& out, const char* material) {
    mesh::sphere(out.part(material), {0, 0, 0}, {0.13f, 0.13f, 0.06f}, 8, 5);
}

// Heights are 3.95, 3.59 and 3.23 m, inside the housing's 3.05 to 4.2; z = 0.16 puts the centre
// just in front of its face at 0.15.
Vec3 trafficLampOffset(int index) { return {0, 3.95f - 0.36f * static_cast<float>(index), 0.16f}; }

}  // namespace furniture
