/*
 * Turns one grid block, or one side of the outer band, into merged meshes plus a list of lamp
 * positions. buildBlock and buildBand each seed their own random stream, lay the ground, place
 * street furniture through furnishSide and hand building plans to buildBuilding. Walkable surfaces
 * go a second time into the caller's `walk` builder, simplified and with holes where people cannot
 * go. Random draws are consumed in code order, so an added or moved draw changes what follows it
 * in the same stream. separateGlow must come last, once the panes and doors have been written.
 */
#include "Blocks.h"

#include "BlockPlanner.h"
#include "Buildings.h"
#include "Furniture.h"
#include "Rng.h"

#include <glm/geometric.hpp>

#include <array>
#include <cmath>

// The building code writes panes, doors and signs into `windows`, because whether a pane is lit is
// drawn while it is placed. This sorts them by material name afterwards, leaving Window and
// ShopWindow behind. A new unlit material written to `windows` needs its own move here, or it
// would share the glow of the lit panes.
void BlockMeshes::separateGlow() {
    windows.moveTo("WindowDark", darkWindows);
    for (const char* plain : {"Door", "SignRed", "SignBlue", "SignYellow"}) windows.moveTo(plain, buildings);
    windows.moveTo("GlassBand", officeWindows);
}

namespace blocks {

namespace {

constexpr float kTop = layout::kKerbHeight;

// The four strips between an outer and an inner rectangle.
void ringFlats(MeshPart& p, const layout::Rect& o, const layout::Rect& i, float y) {
    // The two z strips take the full width and so own the corners; the two x strips run between
    // i.z0 and i.z1. No area is covered twice, which would put coplanar faces on top of each
    // other.
    mesh::flat(p, o.x0, i.z1, o.x1, o.z1, y);
    mesh::flat(p, o.x0, o.z0, o.x1, i.z0, y);
    mesh::flat(p, o.x0, i.z0, i.x0, i.z1, y);
    mesh::flat(p, i.x1, i.z0, o.x1, i.z1, y);
}

}  // namespace

// The visible ring is split at 0.3 m into kerb stone and paving, while the walking surface is one
// ring of the full width, without a seam at the kerb.
void sidewalkRing(BlockMeshes& m, const layout::Rect& r, MeshBuilder& walk) {
    const float w = layout::kSidewalkWidth;
    ringFlats(m.sidewalk.part("Kerb"), r, r.inset(0.3f), kTop);
    ringFlats(m.sidewalk.part("Sidewalk"), r.inset(0.3f), r.inset(w), kTop);
    // Side faces alone, from the road up to the sidewalk: the flats above already form the top,
    // and nobody sees the bottom.
    mesh::box(m.sidewalk.part("Kerb"), {r.x0, layout::kRoadY, r.z0}, {r.x1, kTop, r.z1},
              mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ);
    ringFlats(walk.part("Walk"), r, r.inset(w), kTop);
}

// Sets lamps at equal distances along the kerb line and fills the gaps between them with a bus
// shelter, or with trees and benches. Distances along the line are `t`, distances from the kerb
// into the block are `inset`.
void furnishSide(BlockMeshes& m, std::vector<Vec3>& lights, const SidewalkSide& side, std::uint64_t seed) {
    // The stream is keyed by the start point in decimetres and by the direction to the road, so a
    // side's furniture does not depend on draws made by the caller. The 10000 keeps the numbers
    // positive for coordinates down to -1000 m, before the cast to unsigned. The direction codes
    // are 2, 4, 1 and 5 for south, north, west and east.
    Rng rng = Rng::forPart(
        seed, 7, static_cast<std::uint64_t>(std::lround(side.from.x * 10 + 10000)),
        static_cast<std::uint64_t>(std::lround(side.from.z * 10 + 10000)) * 4 +
            static_cast<std::uint64_t>(std::lround(side.toRoad.x + 1) * 2 + std::lround(side.toRoad.z + 1)));
    const float length = glm::length(side.to - side.from);
    const Vec3 along = (side.to - side.from) / length;
    const Vec3 in = -side.toRoad;
    const float end = 10.0f;  // keep clear of the crossings and signals at the corners
    // Sides under 25 m stay empty. From 25 m on at least 5 m remain between the two ends, which
    // gives two lamps or more and keeps the division by `lamps - 1` below from hitting zero.
    if (length < 2 * end + 5) return;
    // Rounding up keeps the spacing at 30 m or less with a lamp at both ends. A side of 100 m
    // leaves 80 m: ceil(2.67) + 1 = 4 lamps, 26.7 m apart.
    const int lamps = static_cast<int>(std::ceil((length - 2 * end) / 30.0f)) + 1;
    const float spacing = (length - 2 * end) / static_cast<float>(lamps - 1);
    auto at = [&](float t, float inset) { return side.from + along * t + in * inset; };
    for (int k = 0; k < lamps; ++k) {
        const float t = end + static_cast<float>(k) * spacing;
        lights.push_back(
            furniture::streetLamp(m.furniture, m.lampHeads, Frame::facing(at(t, 0.7f), side.toRoad)));
        if (k % 2 == 1) furniture::bin(m.furniture, at(t + 1.2f, 0.6f));
    }
    // The shelter takes a gap near the middle: with 4 lamps the gaps are 0 to 2 and it gets gap 1.
    // The value -1 matches no gap. Sides off the avenues make no draw here.
    const int busGap = side.avenue && rng.chance(0.75f) ? (lamps - 2) / 2 : -1;
    for (int g = 0; g + 1 < lamps; ++g) {
        const float t = end + (static_cast<float>(g) + 0.5f) * spacing;
        if (g == busGap) {
            furniture::busShelter(m.furniture, m.lampHeads, Frame::facing(at(t, 2.6f), side.toRoad));
            // A shelter has its gap to itself, without tree or bench.
            continue;
        }
        if (side.trees) {
            const Vec3 foot = at(t, 1.3f);
            // The pit lies 12 mm above the paving, so the two surfaces do not flicker through each
            // other.
            mesh::flat(m.furniture.part("TreePit"), foot.x - 0.7f, foot.z - 0.7f, foot.x + 0.7f,
                       foot.z + 0.7f, foot.y + 0.012f);
            furniture::tree(m.furniture, rng, foot, rng.range(0.85f, 1.1f));
        }
        if (g % 2 == 1 && rng.chance(0.7f))
            furniture::bench(m.furniture, Frame::facing(at(t, 4.1f), side.toRoad));
    }
}

// The plaza makes its own kerbs and walking surface, so it is not combined with sidewalkRing. The
// paving covers the whole block inside the kerb stones. Distances from the centre are fixed in
// metres and do not scale with the block; the farthest planters stand 33 m out.
void buildPlaza(BlockOutput& out, const layout::Rect& r, std::uint64_t seed, MeshBuilder& walk) {
    BlockMeshes& m = out.meshes;
    Rng rng = Rng::forPart(seed, 3, 2, 3);
    ringFlats(m.sidewalk.part("Kerb"), r, r.inset(0.3f), kTop);
    mesh::box(m.sidewalk.part("Kerb"), {r.x0, layout::kRoadY, r.z0}, {r.x1, kTop, r.z1},
              mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ);
    mesh::flat(m.sidewalk.part("Plaza"), r.x0 + 0.3f, r.z0 + 0.3f, r.x1 - 0.3f, r.z1 - 0.3f, kTop);
    const Vec3 c = r.centre(kTop);
    // Paving pattern: a band round the fountain square and one inside the kerbs.
    const float accentY = kTop + 0.015f;
    // A square of 32 m; the accent is the outermost 1.5 m of it, raised 15 mm above the paving.
    const layout::Rect square{c.x - 16, c.z - 16, c.x + 16, c.z + 16};
    ringFlats(m.sidewalk.part("PlazaAccent"), square, square.inset(1.5f), accentY);
    ringFlats(m.sidewalk.part("PlazaAccent"), r.inset(4.6f), r.inset(5.4f), accentY);
    furniture::fountain(m.buildings, m.furniture, c);
    for (int k = 0; k < 8; ++k) {
        // The half step of 22.5 degrees puts the benches at 22.5, 67.5 and so on, which leaves the
        // straight and diagonal ways to the fountain open. `dir` points outwards, so facing `-dir`
        // turns each bench to the water.
        const float a = (static_cast<float>(k) * 45.0f + 22.5f) * math::kDeg2Rad;
        const Vec3 dir{std::sin(a), 0, std::cos(a)};
        furniture::bench(m.furniture, Frame::facing(c + dir * 10.5f, -dir));
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            furniture::planter(m.furniture, rng, c + Vec3(sx * 24, 0, sz * 24));
            // `dir` points from the corner to the centre; going back 19 m along it sets the lamp
            // about 13.4 m out on each axis, inside the accent square.
            const Vec3 dir = glm::normalize(Vec3(-sx, 0, -sz));
            out.lights.push_back(
                furniture::streetLamp(m.furniture, m.lampHeads, Frame::facing(c - dir * 19.0f, dir)));
        }
    for (const Vec3& d : {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)})
        furniture::planter(m.furniture, rng, c + d * 33.0f);
    // People walk round the fountain, not through it.
    const float f = 6.6f;
    // Four pieces that leave a square hole of 13.2 m round the fountain. As in ringFlats, the z
    // pieces take the full width and the x pieces fill in between.
    mesh::flat(walk.part("Walk"), r.x0, c.z + f, r.x1, r.z1, kTop);
    mesh::flat(walk.part("Walk"), r.x0, r.z0, r.x1, c.z - f, kTop);
    mesh::flat(walk.part("Walk"), r.x0, c.z - f, c.x - f, c.z + f, kTop);
    mesh::flat(walk.part("Walk"), c.x + f, c.z - f, r.x1, c.z + f, kTop);
}

// Expects the full kerb rectangle and insets it itself; the sidewalk round the park comes from
// sidewalkRing, which the caller runs. The grass is not added to `walk`, so people keep to the
// paths.
void buildPark(BlockOutput& out, const layout::Rect& r, std::uint64_t seed, MeshBuilder& walk) {
    BlockMeshes& m = out.meshes;
    // The 1000 is added before the cast because converting a negative float to an unsigned integer
    // is undefined in C++.
    Rng rng = Rng::forPart(seed, 4, static_cast<std::uint64_t>(r.x0 + 1000),
                           static_cast<std::uint64_t>(r.z0 + 1000));
    const layout::Rect in = r.inset(layout::kSidewalkWidth);
    const Vec3 c = in.centre(kTop);
    mesh::flat(m.grass.part("Grass"), in.x0, in.z0, in.x1, in.z1, kTop);
    // Two paths cross the park and meet at a pond.
    const float pathY = kTop + 0.02f, half = 2.0f, square = 10.0f, pond = 4.2f;
    MeshPart& path = m.sidewalk.part("ParkPath");
    mesh::flat(path, c.x - half, in.z0, c.x + half, in.z1, pathY);
    mesh::flat(path, in.x0, c.z - half, in.x1, c.z + half, pathY);
    mesh::flat(path, c.x - square, c.z - square, c.x + square, c.z + square, pathY);
    mesh::ring(m.buildings.part("Stone"), c, pond, pond + 0.4f, 0.45f, 16);
    // The water lies 0.32 m up, 13 cm under the top of the stone rim, and has the rim's inner
    // radius and segment count.
    mesh::disc(m.furniture.part("Water"), c + Vec3(0, 0.32f, 0), pond, 16);
    MeshPart& w = walk.part("Walk");
    // The arms stop at the central square, which the ring below covers with a hole of 10 m across.
    // The hole's edge stays 0.4 m clear of the rim's outer radius of 4.6 m.
    mesh::flat(w, c.x - half, in.z0, c.x + half, c.z - square, kTop);
    mesh::flat(w, c.x - half, c.z + square, c.x + half, in.z1, kTop);
    mesh::flat(w, in.x0, c.z - half, c.x - square, c.z + half, kTop);
    mesh::flat(w, c.x + square, c.z - half, in.x1, c.z + half, kTop);
    ringFlats(w, {c.x - square, c.z - square, c.x + square, c.z + square},
              {c.x - pond - 0.8f, c.z - pond - 0.8f, c.x + pond + 0.8f, c.z + pond + 0.8f}, kTop);
    // Low hedges along the edge of the grass, open where the paths come in.
    MeshPart& hedge = m.furniture.part("FoliageDark");
    const float hh = 0.9f, ht = 0.8f, inset = 0.6f;
    // Each pass makes the hedges of one z edge and one x edge. The x rows start and end one hedge
    // thickness further in, so the corners belong to the z rows. Each path gets an opening of 6 m,
    // 1 m wider than the path on both sides.
    for (int s = 0; s < 2; ++s) {
        const float z0 = s == 0 ? in.z0 + inset : in.z1 - inset - ht;
        mesh::box(hedge, {in.x0 + inset, kTop, z0}, {c.x - half - 1, kTop + hh, z0 + ht});
        mesh::box(hedge, {c.x + half + 1, kTop, z0}, {in.x1 - inset, kTop + hh, z0 + ht});
        const float x0 = s == 0 ? in.x0 + inset : in.x1 - inset - ht;
        mesh::box(hedge, {x0, kTop, in.z0 + inset + ht}, {x0 + ht, kTop + hh, c.z - half - 1});
        mesh::box(hedge, {x0, kTop, c.z + half + 1}, {x0 + ht, kTop + hh, in.z1 - inset - ht});
    }
    // Benches and lanterns along the paths, on alternate sides.
    const std::array<Vec3, 4> arms = {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1)};
    for (const Vec3& a : arms) {
        // A quarter turn of the arm's direction, so `side` points across the path. On the first
        // pass the bench stands 21 m out on the `+side` and the lantern 17 m out on the other; on
        // the second they swap sides, at 36 m and 32 m.
        const Vec3 side{a.z, 0, -a.x};
        for (int k = 0; k < 2; ++k) {
            const float d = 17.0f + 15.0f * static_cast<float>(k);
            const float s = k == 0 ? 1.0f : -1.0f;
            furniture::bench(m.furniture,
                             Frame::facing(c + a * (d + 4) + side * (s * (half + 1.0f)), -side * s));
            out.lights.push_back(furniture::parkLantern(
                m.furniture, m.lampHeads, Frame::facing(c + a * d - side * (s * (half + 0.6f)), a)));
        }
    }
    std::vector<Vec3> trees;
    // Random places are tried until 46 trees stand. The limit of 400 attempts ends the loop when
    // the grass is too small or too full for that many.
    for (int attempt = 0; attempt < 400 && trees.size() < 46; ++attempt) {
        const Vec3 p{rng.range(in.x0 + 3, in.x1 - 3), kTop, rng.range(in.z0 + 3, in.z1 - 3)};
        // Keeps trunks 3 m off the edges of the paths; the next test does the same for the central
        // square.
        if (std::abs(p.x - c.x) < half + 3 || std::abs(p.z - c.z) < half + 3) continue;
        if (std::abs(p.x - c.x) < square + 3 && std::abs(p.z - c.z) < square + 3) continue;
        bool clear = true;
        for (const Vec3& t : trees) clear = clear && glm::length(t - p) > 5.5f;
        if (!clear) continue;
        trees.push_back(p);
        furniture::tree(m.furniture, rng, p, rng.range(0.9f, 1.45f), rng.chance(0.3f));
    }
}

}  // namespace blocks

namespace {

// Repeated here because the constant above belongs to namespace blocks and is out of reach of the
// functions below.
constexpr float kTop = layout::kKerbHeight;

std::string blockKey(int i, int j) { return "block_" + std::to_string(i) + "_" + std::to_string(j); }

}  // namespace

BlockOutput buildBlock(int i, int j, std::uint64_t seed, MeshBuilder& walk) {
    using layout::isAvenue;
    BlockOutput out;
    out.key = blockKey(i, j);
    out.name = "Block-" + std::to_string(i) + "-" + std::to_string(j);
    const layout::Rect r = layout::blockKerbs(i, j);
    out.centre = r.centre();
    // This one stream serves the tree choice of the sides, then the planner, then each building in
    // turn. Other blocks have streams of their own, so a change in the draws stays within the
    // block.
    Rng rng = Rng::forPart(seed, 1, static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j));
    const layout::BlockKind kind = layout::blockKind(i, j);
    // Building blocks near the centre get no street trees. For them the `&&` in the table below
    // also skips the draw.
    const bool leafy = kind != layout::BlockKind::Buildings || planner::centrality(out.centre) < 0.6f;

    // In the order south, north, west, east. Block (i, j) lies between the lines i and i + 1 in x,
    // and j and j + 1 in z, hence the index of each isAvenue call.
    const blocks::SidewalkSide sides[4] = {
        {{r.x0, kTop, r.z0}, {r.x1, kTop, r.z0}, {0, 0, -1}, isAvenue(j), leafy && rng.chance(0.6f)},
        {{r.x1, kTop, r.z1}, {r.x0, kTop, r.z1}, {0, 0, 1}, isAvenue(j + 1), leafy && rng.chance(0.6f)},
        {{r.x0, kTop, r.z1}, {r.x0, kTop, r.z0}, {-1, 0, 0}, isAvenue(i), leafy && rng.chance(0.6f)},
        {{r.x1, kTop, r.z0}, {r.x1, kTop, r.z1}, {1, 0, 0}, isAvenue(i + 1), leafy && rng.chance(0.6f)},
    };
    for (const auto& side : sides) blocks::furnishSide(out.meshes, out.lights, side, seed);

    switch (kind) {
        case layout::BlockKind::Plaza:
            blocks::buildPlaza(out, r, seed, walk);
            break;
        case layout::BlockKind::Park:
            blocks::sidewalkRing(out.meshes, r, walk);
            blocks::buildPark(out, r, seed, walk);
            break;
        case layout::BlockKind::Buildings: {
            blocks::sidewalkRing(out.meshes, r, walk);
            const layout::Rect in = r.inset(layout::kSidewalkWidth);
            // The forecourt fills the ground between buildings but is not added to `walk`: people
            // stay on the ring.
            mesh::flat(out.meshes.sidewalk.part("Forecourt"), in.x0, in.z0, in.x1, in.z1, kTop);
            const unsigned avenueSides = (isAvenue(j) ? kSouth : 0u) | (isAvenue(j + 1) ? kNorth : 0u) |
                                         (isAvenue(i) ? kWest : 0u) | (isAvenue(i + 1) ? kEast : 0u);
            BuildingMeshes bm{out.meshes.buildings, out.meshes.windows, out.meshes.roofs};
            for (const BuildingPlan& plan : planner::planBlock(in, avenueSides, rng))
                buildBuilding(plan, rng, bm);
            break;
        }
    }
    out.meshes.separateGlow();
    return out;
}

// `side` indexes the name tables directly, so it must be 0 to 3. All four sides share the code
// below through rect, which takes a range along the band and a range of distances from the city
// centre.
BlockOutput buildBand(int side, std::uint64_t seed, MeshBuilder& walk) {
    using layout::kLine;
    static const char* const keys[4] = {"band_south", "band_north", "band_west", "band_east"};
    static const char* const names[4] = {"Band-South", "Band-North", "Band-West", "Band-East"};
    BlockOutput out;
    out.key = keys[side];
    out.name = names[side];
    Rng rng = Rng::forPart(seed, 2, static_cast<std::uint64_t>(side));
    const float kerb = layout::kRing + layout::kAvenueHalfWidth;  // 307
    const float walkEdge = kerb + layout::kSidewalkWidth;         // 312
    const float wall = layout::kBoundary;
    const float s = side == 0 || side == 2 ? -1.0f : 1.0f;
    const bool alongX = side < 2;  // the south and north bands run along x and own the corners
    // Works in a frame where the band lies at +u (u = z for south/north, x for west/east).
    auto rect = [&](float a0, float a1, float u0, float u1) {
        // On the negative sides the sign reverses the order: 307 to 312 becomes -312 to -307.
        // Sorting keeps the lower bound first in the Rect.
        const float lo = std::min(s * u0, s * u1), hi = std::max(s * u0, s * u1);
        return alongX ? layout::Rect{a0, lo, a1, hi} : layout::Rect{lo, a0, hi, a1};
    };
    // South and north reach out to 312 and take the corner squares; west and east stop at 307, so
    // the strips meet without overlapping.
    const float span = alongX ? walkEdge : kerb;
    const layout::Rect strip = rect(-span, span, kerb, walkEdge);
    const layout::Rect kerbStrip = rect(-span, span, kerb, kerb + 0.3f);
    const layout::Rect paving = rect(-span, span, kerb + 0.3f, walkEdge);
    const layout::Rect ground =
        rect(alongX ? -wall - 0.5f : -walkEdge, alongX ? wall + 0.5f : walkEdge, walkEdge, wall + 0.5f);
    MeshBuilder& g = out.meshes.sidewalk;
    mesh::flat(g.part("Kerb"), kerbStrip.x0, kerbStrip.z0, kerbStrip.x1, kerbStrip.z1, kTop);
    mesh::flat(g.part("Sidewalk"), paving.x0, paving.z0, paving.x1, paving.z1, kTop);
    mesh::flat(g.part("Forecourt"), ground.x0, ground.z0, ground.x1, ground.z1, kTop);
    mesh::flat(walk.part("Walk"), strip.x0, strip.z0, strip.x1, strip.z1, kTop);
    // The kerb face looks at the ring avenue.
    const Vec3 toRoad = alongX ? Vec3(0, 0, -s) : Vec3(-s, 0, 0);
    {
        const Vec3 a = alongX ? Vec3(-kerb, 0, s * kerb) : Vec3(s * kerb, 0, -kerb);
        const Vec3 b = alongX ? Vec3(kerb, 0, s * kerb) : Vec3(s * kerb, 0, kerb);
        const Vec3 up{0, kTop, 0};
        // The cross product is the side the quad a, b would face. For south and east it already
        // points at the road; for north and west the ends are swapped.
        const bool flip = glm::dot(glm::cross(b - a, up), toRoad) < 0;
        if (flip)
            mesh::quad(g.part("Kerb"), b, a, a + up, b + up);
        else
            mesh::quad(g.part("Kerb"), a, b, b + up, a + up);
    }
    out.centre = (strip.centre() + ground.centre()) * 0.5f;
    // Furniture between the streets that end on the ring, like a block's side.
    for (int b = 0; b + 1 < layout::kLines; ++b) {
        // From the kerb of one street to the kerb of the next, so no furniture stands in a street
        // mouth.
        const float a0 = kLine[b] + layout::halfWidth(b), a1 = kLine[b + 1] - layout::halfWidth(b + 1);
        blocks::SidewalkSide ss;
        ss.from = alongX ? Vec3(a0, kTop, s * kerb) : Vec3(s * kerb, kTop, a0);
        ss.to = alongX ? Vec3(a1, kTop, s * kerb) : Vec3(s * kerb, kTop, a1);
        ss.toRoad = toRoad;
        ss.avenue = true;
        ss.trees = rng.chance(0.5f);
        blocks::furnishSide(out.meshes, out.lights, ss, seed);
    }
    // A row of buildings, then the wall that ends the city.
    const float rowEnd = alongX ? wall - 4 : walkEdge - 2;
    const layout::Rect row = rect(-rowEnd, rowEnd, walkEdge, walkEdge + 24);
    const FacadeSide street = alongX ? (s < 0 ? kNorth : kSouth) : (s < 0 ? kEast : kWest);
    BuildingMeshes bm{out.meshes.buildings, out.meshes.windows, out.meshes.roofs};
    for (const BuildingPlan& plan : planner::planBandRow(row, street, rng)) buildBuilding(plan, rng, bm);
    // The wall is 1 m thick. South and north run over the corners, and west and east end at their
    // inner faces.
    const layout::Rect w = rect(alongX ? -wall - 0.5f : -wall + 0.5f, alongX ? wall + 0.5f : wall - 0.5f,
                                wall - 0.5f, wall + 0.5f);
    mesh::box(out.meshes.buildings.part("Wall"), {w.x0, 0, w.z0}, {w.x1, 8.0f, w.z1});
    out.meshes.separateGlow();
    return out;
}
