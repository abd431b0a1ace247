/*
 * Builds a car's meshes from a CarDesign, with x across, y up and z along the car, the front at
 * positive z. The lower body is a row of cross-sections joined by quads, and the cabin is a
 * tapered box standing on it. Both take their heights from the same top line through topAt, so
 * they meet without separate measurements. Decals, bumpers, lamps and roof extras are then placed
 * against the same width and height functions. Lamps, roof lights and the wheel go into mesh
 * builders of their own, apart from the body.
 */
#include "CarModel.h"
#include "Faces.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

using carmesh::block;
using carmesh::polygon;

namespace {

constexpr float kGlassLift = 0.006f;  // glass and decals sit this far off the panel they cover
constexpr float kEndRound = 0.45f;    // the body narrows over this length at each end

Color black() { return {0.02f, 0.02f, 0.02f, 1}; }

// One cross-section of the lower body.
struct Slice {
    float z, bottom, top, half;
};

// Full half width up to kEndRound from either end, then a quadratic narrowing by up to 0.07. For a
// width of 1.8, the tip gives 0.9 - 0.07 = 0.83, and halfway into the zone, where k is 0.5, it
// gives 0.8825. Positions past the end count as the tip.
float halfWidthAt(const CarDesign& s, float z) {
    const float d = s.length / 2 - std::abs(z);
    if (d >= kEndRound) return s.width / 2;
    const float k = 1 - std::max(d, 0.0f) / kEndRound;
    return s.width / 2 - 0.07f * k * k;
}

// The wheel opening leaves a gap of 0.07 round the tyre.
float archRadius(const CarDesign& s) { return s.wheelRadius + 0.07f; }

std::vector<float> axles(const CarDesign& s) {
    return {s.axleShift - s.wheelbase / 2, s.axleShift + s.wheelbase / 2};
}

// The section at z: the bottom edge starts at the sill, rises towards the ends and is cut out over
// the wheels. The raises come before the final limit, which has to see the highest bottom.
Slice sliceAt(const CarDesign& s, float z) {
    Slice c{z, s.sill, topAt(s, z), halfWidthAt(s, z)};
    const float d = s.length / 2 - std::abs(z);
    // Lifts the bottom linearly over the last 0.3, by 0.08 at the very end.
    if (d < 0.3f) c.bottom += 0.08f * (1 - d / 0.3f);
    const float ra = archRadius(s);
    for (float za : axles(s)) {
        const float dz = z - za;
        // The opening is a circle about the axle, which lies at the height of the wheel radius.
        // With a radius of 0.33 the opening's is 0.40, so the bottom is at 0.73 above the axle and
        // at 0.33 + 0.32 = 0.65 where dz is 0.24.
        if (std::abs(dz) < ra) c.bottom = std::max(c.bottom, s.wheelRadius + std::sqrt(ra * ra - dz * dz));
    }
    // Keeps at least 0.12 of bodywork over a wheel, even where the top line is low.
    c.bottom = std::min(c.bottom, c.top - 0.12f);
    return c;
}

// Eight points, from the lower left up, across the top and down to the lower right. lowerBody
// relies on this order: equal indices of two sections are joined, and the closing edge from the
// last point to the first is the underside.
std::vector<Vec3> outline(const Slice& c) {
    // A quarter of the height at most, so the upper and lower bevels cannot meet in a thin
    // section: one 0.12 high gets 0.03.
    const float b = std::min(0.09f, (c.top - c.bottom) / 4);
    const float w = c.half;
    return {{-w + 0.03f, c.bottom, c.z}, {-w, c.bottom + b, c.z},    {-w, c.top - b, c.z},
            {-w + b * 1.2f, c.top, c.z}, {w - b * 1.2f, c.top, c.z}, {w, c.top - b, c.z},
            {w, c.bottom + b, c.z},      {w - 0.03f, c.bottom, c.z}};
}

Color paintAt(const CarDesign& s, float z) {
    // An alpha of zero means the design has no separate end colour.
    return s.endPaint.a > 0 && std::abs(z) > s.endFrom ? s.endPaint : s.paint;
}

// Collects the z positions where the shape or colour changes, cuts a section at each and joins
// neighbours with quads.
void lowerBody(const CarDesign& s, MeshBuilder& m) {
    std::vector<float> zs;
    // The front end is added by hand because the steps of 0.08 need not land on it.
    for (float z = -s.length / 2; z < s.length / 2; z += 0.08f) zs.push_back(z);
    zs.push_back(s.length / 2);
    // The bends of the top line need sections of their own, or the quads would cut across them.
    for (const Vec2& p : s.topLine) zs.push_back(p.x);
    for (float za : axles(s))
        for (int i = -12; i <= 12; ++i) zs.push_back(za + archRadius(s) * static_cast<float>(i) / 12.0f);
    // A section exactly at the colour change keeps a quad from straddling it; each quad takes one
    // colour from its midpoint.
    if (s.endPaint.a > 0) zs.insert(zs.end(), {-s.endFrom, s.endFrom});
    std::sort(zs.begin(), zs.end());
    // Drops positions closer than 0.01 to the last one kept, which would give sliver quads.
    // unique() compares only neighbours, so the sort has to come first.
    zs.erase(std::unique(zs.begin(), zs.end(), [](float a, float b) { return std::abs(a - b) < 0.01f; }),
             zs.end());
    std::vector<Slice> slices;
    // Top line points and wheel openings may reach past the body and are left out. The small
    // tolerance keeps rounding from dropping the end sections.
    for (float z : zs)
        if (std::abs(z) <= s.length / 2 + 1e-4f) slices.push_back(sliceAt(s, z));

    MeshPart& paint = m.part("Paint");
    for (std::size_t i = 0; i + 1 < slices.size(); ++i) {
        const auto a = outline(slices[i]);
        const auto b = outline(slices[i + 1]);
        const float zm = (slices[i].z + slices[i + 1].z) / 2;
        const Vec3 inside{0, (slices[i].bottom + slices[i].top) / 2, zm};
        for (std::size_t k = 0; k < a.size(); ++k) {
            const std::size_t n = (k + 1) % a.size();
            const bool under = k == a.size() - 1;
            polygon(under ? m.part("Underbody") : paint, {a[k], a[n], b[n], b[k]}, inside,
                    under ? Color::white() : paintAt(s, zm));
        }
    }
    const Slice& rear = slices.front();
    const Slice& front = slices.back();
    // The end caps close the shell. Their reference point lies 1 further in along z, on the body's
    // side of the cap.
    polygon(paint, outline(rear), {0, (rear.bottom + rear.top) / 2, rear.z + 1}, paintAt(s, rear.z));
    polygon(paint, outline(front), {0, (front.bottom + front.top) / 2, front.z - 1}, paintAt(s, front.z));
}

// The glasshouse: a six-sided cap on the belt with its windows.
struct Cabin {
    // Left and right corners: belt rear, belt front, roof front, roof rear.
    Vec3 br[2], bf[2], rf[2], rr[2];
};

// The belt is inset 0.1 from each side of the body and the roof by a further `tumblehome`. Index 0
// is the side at negative x, index 1 the one at positive x.
Cabin cabinOf(const CarDesign& s) {
    const float wb = s.width / 2 - 0.1f;
    const float wr = wb - s.tumblehome;
    Cabin c;
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        c.br[side] = {sx * wb, topAt(s, s.beltRear), s.beltRear};
        c.bf[side] = {sx * wb, topAt(s, s.beltFront), s.beltFront};
        c.rf[side] = {sx * wr, s.roofHeight, s.roofFront};
        c.rr[side] = {sx * wr, s.roofHeight, s.roofRear};
    }
    return c;
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// A window on a four-cornered panel (a, b along u; d above a): the panel's rectangle u0..u1, t0..t1,
// lifted off the panel.
void window(MeshPart& glass, const std::vector<Vec3>& panel, const Vec3& inside, float u0, float u1, float t0,
            float t1) {
    const Vec3 n = carmesh::outwardNormal(panel, inside);
    // Interpolates along the lower and upper edges by u, then between them by t, so the corners
    // must come as lower pair, then upper pair in reverse.
    auto at = [&](float u, float t) {
        return lerp(lerp(panel[0], panel[1], u), lerp(panel[3], panel[2], u), t) + n * kGlassLift;
    };
    polygon(glass, {at(u0, t0), at(u1, t0), at(u1, t1), at(u0, t1)}, inside);
}

void cabin(const CarDesign& s, MeshBuilder& m) {
    const Cabin c = cabinOf(s);
    const Vec3 inside{0, (c.br[0].y + s.roofHeight) / 2, (s.beltRear + s.beltFront) / 2};
    MeshPart& paint = m.part("Paint");
    MeshPart& glass = m.part("Glass");
    const Color roofPaint = s.paint;

    const std::vector<Vec3> screen = {c.bf[0], c.bf[1], c.rf[1], c.rf[0]};
    polygon(paint, screen, inside, roofPaint);
    const float screenW = glm::length(c.bf[1] - c.bf[0]);
    const float screenH = glm::length(c.rf[0] - c.bf[0]);
    // Dividing by the panel's size turns a fixed margin into a fraction: 0.07 on a base 1.4 wide
    // gives 0.05 to 0.95.
    window(glass, screen, inside, 0.07f / screenW, 1 - 0.07f / screenW, 0.05f / screenH, 1 - 0.06f / screenH);

    polygon(paint, {c.rr[0], c.rr[1], c.rf[1], c.rf[0]}, inside, roofPaint);

    const std::vector<Vec3> back = {c.br[0], c.br[1], c.rr[1], c.rr[0]};
    polygon(paint, back, inside, roofPaint);
    const float backW = glm::length(c.br[1] - c.br[0]);
    const float backH = glm::length(c.rr[0] - c.br[0]);
    if (s.splitRearWindow) {
        // Two panes in the upper part of the panel; the gap from 0.485 to 0.515 leaves a painted
        // bar between them.
        window(glass, back, inside, 0.06f, 0.485f, 0.42f, 1 - 0.08f / backH);
        window(glass, back, inside, 0.515f, 0.94f, 0.42f, 1 - 0.08f / backH);
    } else {
        window(glass, back, inside, 0.08f / backW, 1 - 0.08f / backW, 0.06f / backH, 1 - 0.07f / backH);
    }

    for (int side = 0; side < 2; ++side) {
        const std::vector<Vec3> panel = {c.br[side], c.bf[side], c.rf[side], c.rr[side]};
        polygon(paint, panel, inside, roofPaint);
        const Vec3 n = carmesh::outwardNormal(panel, inside);
        const float h = glm::length(c.rr[side] - c.br[side]);
        const float t0 = 0.05f / h, t1 = 1 - 0.05f / h;
        // Window edges: upright at the pillars, along the glasshouse's own slant at its ends.
        std::vector<float> cuts{s.sideGlassFrom};
        for (float p : s.sidePillars) cuts.insert(cuts.end(), {p - 0.05f, p + 0.05f});
        // Lies beyond any front edge, so `corner` cuts it back to the slanted pillar.
        cuts.push_back(100.0f);
        for (std::size_t w = 0; w + 1 < cuts.size(); w += 2) {
            auto corner = [&](float t, bool front) {
                const Vec3 lo = lerp(c.br[side], c.rr[side], t);  // the rear edge at height t
                const Vec3 hi = lerp(c.bf[side], c.rf[side], t);  // the front edge
                const float zRear = lo.z + s.rearPillar, zFront = hi.z - 0.07f;
                // Each corner is limited at its own height, which is why an outer window edge
                // follows the slant while one at a pillar stays upright.
                const float z = front ? std::min(cuts[w + 1], zFront) : std::max(cuts[w], zRear);
                const float u = (z - lo.z) / (hi.z - lo.z);
                return lerp(lo, hi, u) + n * kGlassLift;
            };
            const Vec3 a = corner(t0, false), b = corner(t0, true), cc = corner(t1, true),
                       d = corner(t1, false);
            // Leaves out a pane shorter than 0.1 at its lower or upper edge, including one whose
            // edges have crossed.
            if (b.z - a.z > 0.1f && cc.z - d.z > 0.1f) polygon(glass, {a, b, cc, d}, inside);
        }
    }
}

// Strips stand just off the full-width side, mirrored to both sides.
void sideDecals(const CarDesign& s, MeshBuilder& m) {
    MeshPart& paint = m.part("Paint");
    const float x = s.width / 2 + kGlassLift;
    auto strip = [&](float z0, float z1, float y0, float y1, const Color& tint, MeshPart& part) {
        for (float sx : {-1.0f, 1.0f})
            polygon(part, {{sx * x, y0, z0}, {sx * x, y0, z1}, {sx * x, y1, z1}, {sx * x, y1, z0}},
                    {0, y0, z0}, tint);
    };
    const float inner = s.length / 2 - kEndRound;
    // Seams start from the section's own bottom, so one over a wheel begins above the opening.
    // They stop 0.1 under the top, below the bevel, which is at most 0.09 high.
    for (float z : s.doorSeams)
        strip(z - 0.006f, z + 0.006f, sliceAt(s, z).bottom + 0.06f, topAt(s, z) - 0.1f, black(),
              m.part("Seam"));
    if (s.sideStripe.a > 0) {
        // Above the wheel arches, so it never bridges their openings.
        const float low = 2 * s.wheelRadius + 0.07f + 0.04f;
        // Ends where the end colour begins, or else where the body starts to narrow and the strip
        // would stand away from it.
        const float reach = s.endPaint.a > 0 ? s.endFrom : inner;
        strip(-reach, reach, low, low + 0.08f, s.sideStripe, paint);
    }
    if (s.chequerBand) {
        const float cell = 0.07f;
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 28; ++i) {
                // 28 cells of 0.07 make 1.96, so the band runs from -0.98 to 0.98, centred on the
                // car.
                const float z0 = -0.98f + static_cast<float>(i) * cell;
                // Adding the row shifts the pattern by one cell, so dark cells touch only at
                // corners.
                const bool dark = (i + row) % 2 == 0;
                strip(z0, z0 + cell, 0.74f + static_cast<float>(row) * cell,
                      0.74f + static_cast<float>(row + 1) * cell,
                      dark ? black() : Color{0.95f, 0.95f, 0.95f, 1}, paint);
            }
    }
}

void ends(const CarDesign& s, CarModel& car) {
    MeshBuilder& m = car.body;
    const float zf = s.length / 2, zr = -s.length / 2;
    const float wf = halfWidthAt(s, zf), wr = halfWidthAt(s, zr);
    // Bumpers wrap a little round the corners.
    block(m.part("Bumper"), {-wf - 0.01f, s.sill - 0.06f, zf - 0.25f},
          {wf + 0.01f, s.sill + 0.18f, zf + 0.06f});
    block(m.part("Bumper"), {-wr - 0.01f, s.sill - 0.06f, zr - 0.06f},
          {wr + 0.01f, s.sill + 0.18f, zr + 0.25f});
    block(m.part("Plate"), {-0.26f, s.sill - 0.02f, zf + 0.06f}, {0.26f, s.sill + 0.1f, zf + 0.065f});

    const float noseTop = topAt(s, zf);
    const float lampTop = noseTop - 0.035f;
    // Lamps are 0.12 high unless a low nose would push them into the bumper, whose top is at sill
    // + 0.18; then they get shorter instead.
    const float lampLow = std::max(lampTop - 0.12f, s.sill + 0.2f);
    for (float sx : {-1.0f, 1.0f}) {
        // Mirroring swaps which x is smaller, so min and max restore the lower and upper corner
        // that the blocks are given.
        const float x0 = sx * (wf - 0.07f), x1 = sx * (wf - 0.45f);
        block(car.headLamps.part("HeadLamp"), {std::min(x0, x1), lampLow, zf - 0.03f},
              {std::max(x0, x1), lampTop, zf + 0.012f});
    }
    block(m.part("Grille"), {-(wf - 0.5f), s.sill + 0.19f, zf - 0.03f},
          {wf - 0.5f, lampTop - 0.01f, zf + 0.008f});

    for (float sx : {-1.0f, 1.0f}) {
        const float x0 = sx * (wr - 0.05f), x1 = sx * (wr - 0.05f - s.tailLampWidth);
        block(car.tailLamps.part("TailLamp"), {std::min(x0, x1), s.tailLampLow, zr - 0.012f},
              {std::max(x0, x1), s.tailLampHigh, zr + 0.03f});
        // The lens continues inwards from the tail lamp's inner edge.
        const float r0 = x1, r1 = x1 - sx * 0.1f;
        block(m.part("Lens"), {std::min(r0, r1), s.tailLampLow, zr - 0.01f},
              {std::max(r0, r1), s.tailLampLow + 0.06f, zr + 0.03f});
    }
    const float plateLow = s.sill + 0.22f;
    block(m.part("Plate"), {-0.26f, plateLow, zr - 0.008f}, {0.26f, plateLow + 0.12f, zr + 0.02f});
    if (s.splitRearWindow)
        block(m.part("Seam"), {-0.006f, s.sill + 0.2f, zr - 0.004f}, {0.006f, topAt(s, zr), zr + 0.01f});

    // Mirrors at the foot of the windscreen pillars.
    const float wb = s.width / 2 - 0.1f;
    const float y = topAt(s, s.beltFront);
    for (float sx : {-1.0f, 1.0f}) {
        const float x0 = sx * wb, x1 = sx * (wb + 0.2f);
        block(m.part("Paint"), {std::min(x0, x1), y + 0.05f, s.beltFront - 0.32f},
              {std::max(x0, x1), y + 0.17f, s.beltFront - 0.2f}, s.paint);
    }
}

// The base goes into the body mesh and the sign or lights into their own. With any other roof
// value nothing is added, and those meshes stay empty.
void roof(const CarDesign& s, CarModel& car) {
    const float y = s.roofHeight;
    const float zm = (s.roofRear + s.roofFront) / 2;
    if (s.roof == RoofExtra::TaxiSign) {
        block(car.body.part("Trim"), {-0.33f, y, zm - 0.14f}, {0.33f, y + 0.04f, zm + 0.14f});
        block(car.taxiSign.part("TaxiSign"), {-0.3f, y + 0.04f, zm - 0.11f}, {0.3f, y + 0.2f, zm + 0.11f});
    } else if (s.roof == RoofExtra::LightBar) {
        block(car.body.part("Trim"), {-0.64f, y, zm - 0.17f}, {0.64f, y + 0.06f, zm + 0.17f});
        block(car.barRed.part("BarRed"), {-0.6f, y + 0.06f, zm - 0.13f}, {-0.05f, y + 0.16f, zm + 0.13f});
        block(car.barBlue.part("BarBlue"), {0.05f, y + 0.06f, zm - 0.13f}, {0.6f, y + 0.16f, zm + 0.13f});
        // Fills the gap of 0.1 between the two lights, slightly lower and shorter than they are.
        block(car.body.part("Trim"), {-0.05f, y + 0.06f, zm - 0.12f}, {0.05f, y + 0.15f, zm + 0.12f});
    }
}

}  // namespace

// Height of the body's top at z, by linear interpolation between points whose x holds the z
// position. The line must have at least one point and be sorted by x. Between (-2, 0.8) and (0,
// 1.0), z = -1 gives 0.9. Outside the line the nearest end's height holds.
float topAt(const CarDesign& s, float z) {
    const auto& line = s.topLine;
    if (z <= line.front().x) return line.front().y;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (z <= line[i + 1].x) {
            // Here z is greater than this point's x and not beyond the next one's, so the divisor
            // is above zero even if points repeat.
            const float t = (z - line[i].x) / (line[i + 1].x - line[i].x);
            return line[i].y + (line[i + 1].y - line[i].y) * t;
        }
    return line.back().y;
}

// Lists the meshes that hold something, body first and wheel last. The pointers lead into this
// CarModel and are valid only while it stays in place.
std::vector<const MeshBuilder*> CarModel::meshes() const {
    std::vector<const MeshBuilder*> out;
    for (const MeshBuilder* m : {&body, &headLamps, &tailLamps, &taxiSign, &barRed, &barBlue, &wheel})
        if (!m->empty()) out.push_back(m);
    return out;
}

CarModel buildCar(const CarDesign& design) {
    CarModel car;
    lowerBody(design, car.body);
    cabin(design, car.body);
    sideDecals(design, car.body);
    ends(design, car);
    roof(design, car);
    // The wheel is built once, as a mesh of its own, and not placed at the axles here.
    buildWheel(design, car.wheel);
    return car;
}
