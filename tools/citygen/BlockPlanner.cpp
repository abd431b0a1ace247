/*
 * Plans the buildings of a city block or edge strip: footprint, style, height and which facades
 * face a street or are open. planBlock either splits a central block into four separate plots or
 * lines its edges with four rows around a courtyard, while planBandRow fills a single row. Both
 * row cases go through planRow, which cuts lots, picks styles by centrality and trims footprints.
 * All choices draw from the one rng in code order, so adding, removing or moving a draw changes
 * everything planned after it.
 */
#include "BlockPlanner.h"

#include <glm/geometric.hpp>

namespace planner {

namespace {

struct StyleMix {
    float tower, concrete, brick, shop, townhouse;
};

// Each base mix sums to 1. The avenue bonus raises that to 1.25, which pickStyle allows for by
// scaling its draw with the total: at c = 0.2 on an avenue, shops get 0.48 / 1.25, about 38%.
StyleMix mixFor(float c, bool onAvenue) {
    StyleMix m = c > 0.5f   ? StyleMix{0.2f, 0.35f, 0.25f, 0.2f, 0.0f}
                 : c > 0.3f ? StyleMix{0.0f, 0.25f, 0.35f, 0.25f, 0.15f}
                            : StyleMix{0.0f, 0.12f, 0.3f, 0.23f, 0.35f};
    if (onAvenue) m.shop += 0.25f;
    return m;
}

BuildingStyle pickStyle(const StyleMix& m, Rng& rng) {
    // Walks down the weights until the draw is used up. With the central mix off an avenue, 0.6
    // less 0.2 and 0.35 leaves 0.05, and taking 0.25 goes negative, so brick is chosen. A zero
    // weight cannot be hit, since subtracting it changes nothing.
    float r = rng.unit() * (m.tower + m.concrete + m.brick + m.shop + m.townhouse);
    if ((r -= m.tower) < 0) return BuildingStyle::GlassTower;
    if ((r -= m.concrete) < 0) return BuildingStyle::ConcreteBlock;
    if ((r -= m.brick) < 0) return BuildingStyle::BrickApartment;
    if ((r -= m.shop) < 0) return BuildingStyle::ShopRow;
    return BuildingStyle::Townhouse;
}

void frontageRange(BuildingStyle s, float& lo, float& hi) {
    switch (s) {
        case BuildingStyle::GlassTower:
            lo = 20, hi = 30;
            return;
        case BuildingStyle::ConcreteBlock:
            lo = 16, hi = 28;
            return;
        case BuildingStyle::BrickApartment:
            lo = 14, hi = 24;
            return;
        case BuildingStyle::ShopRow:
            lo = 12, hi = 22;
            return;
        case BuildingStyle::Townhouse:
            lo = 8, hi = 12;
            return;
    }
}

// Height in whole storeys, taller towards the centre, always within 6..80 m.
float heightFor(BuildingStyle s, float c, Rng& rng) {
    const float storey = storeyHeight(s);
    // Drawn for every style, though shop rows and townhouses ignore it.
    const float k = c * rng.range(0.65f, 1.15f);
    int floors = 3;
    switch (s) {
        case BuildingStyle::GlassTower:
            floors = static_cast<int>((28 + 50 * k) / storey);
            break;
        case BuildingStyle::ConcreteBlock:
            floors = static_cast<int>((12 + 24 * k) / storey);
            break;
        case BuildingStyle::BrickApartment:
            floors = static_cast<int>((9.5f + 12 * k) / storey) + rng.between(0, 1);
            break;
        case BuildingStyle::ShopRow:
            // A 4.2 m ground floor plus one or two storeys; this returns early and so skips the
            // clamp below.
            return 4.2f + static_cast<float>(rng.between(1, 2)) * storey + 0.1f;
        case BuildingStyle::Townhouse:
            floors = rng.between(3, 4);
            break;
    }
    // The cast above drops part storeys. A tower at c = 1 with the top factor asks for 85.5 m and
    // can be cut to 78 here, which need not be a whole number of storeys.
    return std::clamp(0.1f + static_cast<float>(floors) * storey, 6.0f, 78.0f);
}

float setbackFor(BuildingStyle s, Rng& rng) {
    return s == BuildingStyle::ShopRow ? rng.range(2.2f, 3.0f) : rng.range(1.0f, 3.0f);
}

// Splits a row into lots along its length and puts a building on each. The row's street side faces
// `street`; `startSide`/`endSide` are the facades at the row's two ends, and `startOnStreet` /
// `endOnStreet` say that those ends are block corners.
void planRow(std::vector<BuildingPlan>& out, const layout::Rect& row, FacadeSide street, bool startOnStreet,
             bool endOnStreet, bool backOpen, bool onAvenue, Rng& rng) {
    const bool alongX = street == kNorth || street == kSouth;
    const FacadeSide startSide = alongX ? kWest : kSouth;
    const FacadeSide endSide = alongX ? kEast : kNorth;
    const FacadeSide back = street == kNorth   ? kSouth
                            : street == kSouth ? kNorth
                            : street == kWest  ? kEast
                                               : kWest;
    const float from = alongX ? row.x0 : row.z0;
    const float to = alongX ? row.x1 : row.z1;

    struct Lot {
        float a, b;
        BuildingStyle style;
    };
    std::vector<Lot> lots;
    // A remainder under 8 m joins the current lot, and a lot longer than the space left is cut to
    // fit, so widths can fall outside the style's range. In a 40 m row, draws of 18 and 15 would
    // leave 7, so the second lot becomes 22. A row of 0.5 m or less, even a negative length,
    // yields no lots.
    for (float pos = from; to - pos > 0.5f;) {
        const float c = centrality(alongX ? Vec3(pos, 0, row.centre().z) : Vec3(row.centre().x, 0, pos));
        BuildingStyle style = pickStyle(mixFor(c, onAvenue), rng);
        float lo = 0, hi = 0;
        frontageRange(style, lo, hi);
        float w = rng.range(lo, hi);
        if (to - pos - w < 8) w = to - pos;
        lots.push_back({pos, pos + w, style});
        pos += w;
    }
    // gaps[k] lies between lots k - 1 and k, and each neighbour gives up half. The extra entry
    // keeps both row ends at 0, so the k + 1 lookup stays in range.
    std::vector<float> gaps(lots.size() + 1, 0.0f);
    for (std::size_t k = 1; k < lots.size(); ++k) gaps[k] = rng.chance(0.3f) ? rng.range(2.0f, 5.0f) : 0.0f;

    for (std::size_t k = 0; k < lots.size(); ++k) {
        const Lot& lot = lots[k];
        BuildingPlan plan;
        plan.style = lot.style;
        const float setback = setbackFor(lot.style, rng);
        const bool first = k == 0, last = k + 1 == lots.size();
        float a = lot.a + gaps[k] * 0.5f, b = lot.b - gaps[k + 1] * 0.5f;
        // A corner end keeps the same setback from its side street as from the front; other ends
        // give up 1 m.
        if (first) a += startOnStreet ? setback : 1.0f;
        if (last) b -= endOnStreet ? setback : 1.0f;
        // The street edge moves in by the setback and the rear edge by 0.5 m. North is the high z
        // side and east the high x side.
        layout::Rect f = row;
        if (alongX) {
            f.x0 = a, f.x1 = b;
            if (street == kNorth)
                f.z1 -= setback, f.z0 += 0.5f;
            else
                f.z0 += setback, f.z1 -= 0.5f;
        } else {
            f.z0 = a, f.z1 = b;
            if (street == kEast)
                f.x1 -= setback, f.x0 += 0.5f;
            else
                f.x0 += setback, f.x1 -= 0.5f;
        }
        // The lot stays empty when trimming leaves too little: an 8 m townhouse at a corner with a
        // 3 m setback and half of a 5 m gap keeps only 2.5 m.
        if (f.width() < 5 || f.depth() < 5) continue;
        plan.footprint = f;
        plan.streetSides = street;
        plan.openSides = street | (backOpen ? back : 0u);
        if (first && startOnStreet) plan.streetSides |= startSide;
        if (last && endOnStreet) plan.streetSides |= endSide;
        // Gaps are either 0 or at least 2 m, so this asks whether there is one; walls built
        // against a neighbour stay closed.
        if (first || gaps[k] >= 2) plan.openSides |= startSide;
        if (last || gaps[k + 1] >= 2) plan.openSides |= endSide;
        plan.openSides |= plan.streetSides;
        // A tower in a narrow row stays a slab of modest height.
        plan.height = heightFor(lot.style, centrality(f.centre()), rng);
        if (lot.style == BuildingStyle::GlassTower) plan.height = std::min(plan.height, 50.0f);
        out.push_back(plan);
    }
}

void planDowntown(std::vector<BuildingPlan>& out, const layout::Rect& in, unsigned avenueSides, Rng& rng) {
    // The cross point falls 40 to 60% of the way along each axis, so the four plots differ in
    // size.
    const float xs = in.x0 + in.width() * rng.range(0.4f, 0.6f);
    const float zs = in.z0 + in.depth() * rng.range(0.4f, 0.6f);
    const layout::Rect lots[4] = {
        {in.x0, in.z0, xs, zs}, {xs, in.z0, in.x1, zs}, {in.x0, zs, xs, in.z1}, {xs, zs, in.x1, in.z1}};
    // Must match the order of lots: each entry names the two block edges that plot touches.
    const unsigned sides[4] = {kSouth | kWest, kSouth | kEast, kNorth | kWest, kNorth | kEast};
    for (int k = 0; k < 4; ++k) {
        layout::Rect f = lots[k];
        // Towers stand back from the street and from each other, on a paved forecourt.
        const float edge = rng.range(2.5f, 5.0f), inner = rng.range(2.0f, 4.0f);
        // The larger margin goes on the street side. Neighbours each give up an inner margin,
        // leaving 4 to 8 m between them.
        if (sides[k] & kWest)
            f.x0 += edge, f.x1 -= inner;
        else
            f.x0 += inner, f.x1 -= edge;
        if (sides[k] & kSouth)
            f.z0 += edge, f.z1 -= inner;
        else
            f.z0 += inner, f.z1 -= edge;
        const float maxSide = 34;
        // Excess comes off the inner side so the street margin holds: a 40 m wide western plot
        // loses 6 m from its east edge.
        if (f.width() > maxSide) {
            const float cut = f.width() - maxSide;
            (sides[k] & kWest) ? f.x1 -= cut : f.x0 += cut;
        }
        if (f.depth() > maxSide) {
            const float cut = f.depth() - maxSide;
            (sides[k] & kSouth) ? f.z1 -= cut : f.z0 += cut;
        }
        BuildingPlan plan;
        plan.footprint = f;
        plan.streetSides = sides[k];
        plan.openSides = kSouth | kNorth | kWest | kEast;
        const float c = centrality(f.centre());
        // One draw decides: 70% towers, 15% concrete, and the last 15% shops if the plot touches
        // an avenue, otherwise concrete too.
        const float r = rng.unit();
        plan.style = r < 0.7f                                 ? BuildingStyle::GlassTower
                     : r < 0.85f || !(avenueSides & sides[k]) ? BuildingStyle::ConcreteBlock
                                                              : BuildingStyle::ShopRow;
        plan.height = heightFor(plan.style, c, rng);
        out.push_back(plan);
    }
}

}  // namespace

// Falls linearly from 1 at the origin to 0 at 420 m and beyond, ignoring height; 210 m out gives
// 0.5.
float centrality(const Vec3& at) {
    return 1.0f - std::clamp(glm::length(Vec2(at.x, at.z)) / 420.0f, 0.0f, 1.0f);
}

std::vector<BuildingPlan> planBlock(const layout::Rect& in, unsigned avenueSides, Rng& rng) {
    std::vector<BuildingPlan> out;
    // Above 0.6 means within 168 m of the origin. The chance is drawn only for such blocks.
    if (centrality(in.centre()) > 0.6f && rng.chance(0.8f)) {
        planDowntown(out, in, avenueSides, rng);
        return out;
    }
    // All four rows share this depth. North and south run the full width and own the corners; west
    // and east fit between them, 1.5 m clear, so their ends are not street corners. With d = 15, a
    // block 80 m deep leaves them 47 m.
    const float d = rng.range(13.0f, 19.0f);
    const float gap = 1.5f;
    // Courtyard walls are seen from nowhere a rider goes, so they get no windows.
    planRow(out, {in.x0, in.z1 - d, in.x1, in.z1}, kNorth, true, true, false, avenueSides & kNorth, rng);
    planRow(out, {in.x0, in.z0, in.x1, in.z0 + d}, kSouth, true, true, false, avenueSides & kSouth, rng);
    planRow(out, {in.x0, in.z0 + d + gap, in.x0 + d, in.z1 - d - gap}, kWest, false, false, false,
            avenueSides & kWest, rng);
    planRow(out, {in.x1 - d, in.z0 + d + gap, in.x1, in.z1 - d - gap}, kEast, false, false, false,
            avenueSides & kEast, rng);
    return out;
}

std::vector<BuildingPlan> planBandRow(const layout::Rect& row, FacadeSide street, Rng& rng) {
    std::vector<BuildingPlan> out;
    planRow(out, row, street, false, false, false, true, rng);
    // The band is the city's edge: keep it tall enough to hide the wall behind it.
    for (BuildingPlan& p : out) p.height = std::max(p.height, 9.6f);
    return out;
}

}  // namespace planner
