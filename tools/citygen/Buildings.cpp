/*
 * Turns a building plan into walls, panes and a roof, written to the meshes the caller hands over.
 * buildBuilding picks one of five style functions; each reads footprint, height and sides from the
 * plan and draws colours and details from the shared random stream. The facade helpers let them
 * place windows and doors in metres along and up a wall, whichever way it faces. Panes, doors and
 * signs all go to `windows` under material names, and BlockMeshes::separateGlow sorts them by
 * those names later. Because the stream is shared, an extra draw in one building changes the ones
 * built after it.
 */
#include "Buildings.h"

#include <array>

namespace {

constexpr float kBase = 0.1f;  // walls start just under the block's top, so no gap shows
constexpr float kOut = 0.04f;  // windows stand this far out of the wall
// Loops over facades draw random numbers as they go, so this order is part of the result for a
// given seed.
constexpr std::array<FacadeSide, 4> kSides = {kSouth, kNorth, kWest, kEast};

struct Facade {
    Frame frame;  // origin at the wall's left foot, x along the wall, z out of it
    float width;
};

// The origin is the corner at the left hand of someone facing the wall from outside. The south
// wall is seen looking towards +z, where left is the +x end, so it starts at x1 with a yaw of 180
// and its x axis runs to x0. Width is the footprint's extent along that wall: width() for south
// and north, depth() for west and east.
Facade facadeOf(const layout::Rect& r, FacadeSide side) {
    switch (side) {
        case kSouth:
            return {Frame::yawed({r.x1, 0, r.z0}, 180), r.width()};
        case kNorth:
            return {Frame::yawed({r.x0, 0, r.z1}, 0), r.width()};
        case kWest:
            return {Frame::yawed({r.x0, 0, r.z0}, 270), r.depth()};
        case kEast:
            break;
    }
    return {Frame::yawed({r.x1, 0, r.z1}, 90), r.depth()};
}

// A rectangle on a facade, x0..x1 along it and y0..y1 up, `out` metres in front of the wall.
void facadeQuad(MeshPart& p, const Frame& f, float x0, float y0, float x1, float y1, float out,
                Color tint = Color::white()) {
    // Starts at the lower left corner and goes round anticlockwise as seen from outside, so the
    // face looks away from the wall.
    mesh::quad(p, f.map({x0, y0, out}), f.map({x1, y0, out}), f.map({x1, y1, out}), f.map({x0, y1, out}),
               tint);
}

// A grey that can only darken: a spread of 0.15 gives factors from 0.85 to 1. It is drawn once per
// building and multiplies all its walls alike.
Color tintOf(Rng& rng, float spread) {
    const float v = 1.0f - spread * rng.unit();
    return {v, v, v, 1};
}

// One window: lit (glows at night) or dark, with a slight brightness spread so rows do not look stamped.
void windowPane(MeshBuilder& windows, Rng& rng, float litShare, const Frame& f, float x0, float y0, float x1,
                float y1) {
    // The material name carries the lit state; nothing else records it. Each pane costs one draw,
    // so the number of windows also affects the draws that come after.
    const bool lit = rng.chance(litShare);
    facadeQuad(windows.part(lit ? "Window" : "WindowDark"), f, x0, y0, x1, y1, kOut);
}

// All in metres: the distance between window centres, the pane's size, and the height of its lower
// edge above the storey's floor.
struct WindowGrid {
    float bay, width, height, sill;
};

// Rows of windows, one per storey from `firstFloor`, centred in bays along the facade. `doorAt`
// (metres along the facade, or negative) keeps the ground floor's windows off the door.
void punchedWindows(MeshBuilder& windows, Rng& rng, const Facade& fa, float storey, int firstFloor,
                    int floors, float groundHeight, const WindowGrid& g, float litShare, float doorAt = -1) {
    // Whole bays only, with at least 0.5 m left at each end. A wall of 12 m with bays of 3 m gets
    // 3 bays and a margin of 1.5 m, so the windows centre on 3, 6 and 9 m. Walls too narrow for
    // one bay stay blank.
    const int bays = static_cast<int>((fa.width - 1.0f) / g.bay);
    if (bays < 1) return;
    const float margin = (fa.width - static_cast<float>(bays) * g.bay) * 0.5f;
    for (int floor = firstFloor; floor < floors; ++floor) {
        // With a taller ground floor, storey 1 begins on top of it, hence the 1 taken off. For a
        // shop row with 4.2 m ground, 3.1 m storeys and a 0.9 m sill, floor 2 has its panes at 0.1
        // + 4.2 + 3.1 + 0.9 = 8.3 m. A `groundHeight` of 0 means that all storeys are equal and
        // floor 0 starts at the base.
        const float y =
            kBase + groundHeight + static_cast<float>(floor - (groundHeight > 0 ? 1 : 0)) * storey + g.sill;
        for (int b = 0; b < bays; ++b) {
            const float cx = margin + (static_cast<float>(b) + 0.5f) * g.bay;
            // Drops a window whose bay would come within 0.8 m of the door's middle. With `doorAt`
            // at -1 the test never holds, since the first centre lies at least half a bay and 0.5
            // m along the wall.
            if (floor == 0 && std::abs(cx - doorAt) < g.bay * 0.5f + 0.8f) continue;
            windowPane(windows, rng, litShare, fa.frame, cx - g.width * 0.5f, y, cx + g.width * 0.5f,
                       y + g.height);
        }
    }
}

// A name listed twice is twice as likely. The list must not be empty. The pointer stays valid
// after the call because the names are string literals.
const char* pick(Rng& rng, std::initializer_list<const char*> names) {
    const int i = rng.between(0, static_cast<int>(names.size()) - 1);
    return *(names.begin() + i);
}

// A flat roof: the slab, a parapet round the edge and a few boxes of plant on top.
void flatRoof(MeshBuilder& roofs, Rng& rng, const layout::Rect& r, float top, bool parapet, int equipment) {
    // "Roof" stands twice among four names, so it covers about half of the roofs.
    mesh::flat(roofs.part(pick(rng, {"Roof", "RoofGravel", "Roof", "RoofLight"})), r.x0, r.z0, r.x1, r.z1,
               top);
    if (parapet) {
        // Outer and inner faces and the coping of a low wall round the edge.
        MeshPart& p = roofs.part("Parapet");
        const float t = 0.3f, h = 0.8f;
        const layout::Rect in = r.inset(t);
        mesh::box(p, {r.x0, top, r.z0}, {r.x1, top + h, r.z1},
                  mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ);
        mesh::quad(p, {in.x0, top, in.z1}, {in.x1, top, in.z1}, {in.x1, top + h, in.z1},
                   {in.x0, top + h, in.z1});
        mesh::quad(p, {in.x1, top, in.z0}, {in.x0, top, in.z0}, {in.x0, top + h, in.z0},
                   {in.x1, top + h, in.z0});
        mesh::quad(p, {in.x0, top, in.z0}, {in.x0, top, in.z1}, {in.x0, top + h, in.z1},
                   {in.x0, top + h, in.z0});
        mesh::quad(p, {in.x1, top, in.z1}, {in.x1, top, in.z0}, {in.x1, top + h, in.z0},
                   {in.x1, top + h, in.z1});
        const float y = top + h;
        // The coping is split like a sidewalk ring: the z strips own the corners and the x strips
        // fit between them.
        mesh::flat(p, r.x0, in.z1, r.x1, r.z1, y);
        mesh::flat(p, r.x0, r.z0, r.x1, in.z0, y);
        mesh::flat(p, r.x0, in.z0, in.x0, in.z1, y);
        mesh::flat(p, in.x1, in.z0, r.x1, in.z1, y);
    }
    for (int e = 0; e < equipment; ++e) {
        // A box takes at most 7 m or 40% of the roof in each direction, and the position ranges
        // below leave 1 m free to the roof's edge. The size has to be drawn first, because the
        // range of positions depends on it.
        const float w = rng.range(2, std::min(7.0f, r.width() * 0.4f));
        const float d = rng.range(2, std::min(7.0f, r.depth() * 0.4f));
        const float x = rng.range(r.x0 + 1, r.x1 - 1 - w);
        const float z = rng.range(r.z0 + 1, r.z1 - 1 - d);
        mesh::box(roofs.part("RoofEquipment"), {x, top, z}, {x + w, top + rng.range(1.2f, 3.2f), z + d});
    }
}

// Four sides without top or bottom. The top is left open for a roof, a cap or the next tier, which
// the caller must add.
void walls(MeshBuilder& out, const std::string& material, const layout::Rect& r, float y0, float y1,
           Color tint) {
    mesh::box(out.part(material), {r.x0, y0, r.z0}, {r.x1, y1, r.z1},
              mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ, tint);
}

// A dark stone base round the foot of the walls, so the building stands on the ground.
void plinth(MeshBuilder& out, const layout::Rect& r) {
    // Ends at 0.75 m, under the lowest sills of the punched windows, which are at 0.9 m in
    // townhouses.
    mesh::box(out.part("ConcreteDark"), {r.x0 - 0.06f, kBase, r.z0 - 0.06f},
              {r.x1 + 0.06f, 0.75f, r.z1 + 0.06f});
}

// Glazed bands, one per storey, broken into panes so that not every office is lit, and vertical fins.
void curtainWall(BuildingMeshes& out, Rng& rng, const layout::Rect& body, float y0, float y1, float storey) {
    // Counts whole storeys; a remainder at the top stays plain wall, so glass does not run past
    // y1.
    const int floors = static_cast<int>((y1 - y0) / storey);
    for (FacadeSide side : kSides) {
        const Facade fa = facadeOf(body, side);
        // Panes are 9 m wide or a little more: a 30 m wall gets 3 panes of 9.8 m, with 0.3 m left
        // at each end. Narrow walls still get one.
        const int panes = std::max(1, static_cast<int>(fa.width / 9.0f));
        const float pw = (fa.width - 0.6f) / static_cast<float>(panes);
        for (int f = 0; f < floors; ++f) {
            const float y = y0 + static_cast<float>(f) * storey + 0.9f;
            for (int k = 0; k < panes; ++k)
                facadeQuad(out.windows.part(rng.chance(0.55f) ? "GlassBand" : "WindowDark"), fa.frame,
                           0.3f + static_cast<float>(k) * pw, y, 0.3f + static_cast<float>(k + 1) * pw,
                           y + 2.4f, kOut);
        }
        // A fin every 3 m, from corner to corner. The 0.01 keeps the last one when rounding puts x
        // slightly past the width. Twice the window offset sets the fins in front of the glass.
        for (float x = 0.0f; x <= fa.width + 0.01f; x += 3.0f)
            facadeQuad(out.walls.part("Mullion"), fa.frame, x - 0.08f, y0, x + 0.08f, y1, kOut * 2);
    }
}

// A stone-clad office shaft: tall windows in a grid.
void stoneShaft(BuildingMeshes& out, Rng& rng, const layout::Rect& body, float y0, float y1, float storey) {
    // The same storey count as in curtainWall, but with single windows 2.1 m wide in bays of 3 m,
    // centred on the wall. A wall too narrow for a bay gives zero turns of the inner loop.
    const int floors = static_cast<int>((y1 - y0) / storey);
    for (FacadeSide side : kSides) {
        const Facade fa = facadeOf(body, side);
        const int bays = static_cast<int>((fa.width - 1.0f) / 3.0f);
        const float margin = (fa.width - static_cast<float>(bays) * 3.0f) * 0.5f;
        for (int f = 0; f < floors; ++f) {
            const float y = y0 + static_cast<float>(f) * storey + 0.7f;
            for (int b = 0; b < bays; ++b) {
                const float cx = margin + (static_cast<float>(b) + 0.5f) * 3.0f;
                windowPane(out.windows, rng, 0.5f, fa.frame, cx - 1.05f, y, cx + 1.05f, y + 2.3f);
            }
        }
    }
}

// Builds from the ground up: an optional podium, one or two tiers of shaft, a crown, and a mast on
// tall towers. `body` always holds the rectangle of the part on top so far and shrinks on the way;
// the crown relies on finding the topmost tier in it.
void glassTower(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    const float storey = storeyHeight(plan.style);
    const bool stone = rng.chance(0.25f);
    const char* skin = stone ? pick(rng, {"ConcreteWarm", "Concrete"})
                             : pick(rng, {"GlassTower", "GlassTowerGreen", "GlassTowerBronze"});
    layout::Rect body = plan.footprint;
    float y0 = kBase;
    // A stone podium of shops under the bigger towers; the shaft stands back from its edges.
    if (body.width() > 22 && body.depth() > 22) {
        // A height above the ground, not a thickness: the podium's walls run from 0.1 to 8 m and
        // the shaft starts at 8 m.
        const float podium = 8.0f;
        walls(out.walls, "ConcreteDark", body, kBase, podium, Color::white());
        for (FacadeSide side : kSides) {
            // Podium walls that are not open get no shop windows. The shaft above is glazed on all
            // four sides, whatever openSides says.
            if (!(plan.openSides & side)) continue;
            const Facade fa = facadeOf(body, side);
            // Windows of 4 m with 1 m between them, as long as 1 m stays free at the end: a wall
            // of 24 m gets four, starting at 1, 6, 11 and 16 m.
            for (float x = 1.0f; x + 4.0f <= fa.width - 1.0f; x += 5.0f)
                facadeQuad(out.windows.part("ShopWindow"), fa.frame, x, kBase + 0.4f, x + 4.0f, 4.0f, kOut);
            facadeQuad(out.windows.part(rng.chance(0.5f) ? "Window" : "WindowDark"), fa.frame, 0.8f, 5.0f,
                       fa.width - 0.8f, 7.0f, kOut);
        }
        flatRoof(out.roofs, rng, body, podium, false, 0);
        // Over 22 m wide, and at most 3.5 m taken off each side, so the shaft keeps more than 15
        // m.
        body = body.inset(rng.range(2.0f, 3.5f));
        y0 = podium;
    }
    const float top = plan.height;
    // Tall shafts often step back once, two thirds of the way up.
    std::vector<std::pair<layout::Rect, float>> tiers;
    // The draw comes last in the condition, so towers too low or too slim for a step do not use
    // one up.
    if (top - y0 > 30 && std::min(body.width(), body.depth()) > 18 && rng.chance(0.5f)) {
        // The split is rounded to whole storeys above y0, so the lower tier ends on a floor line.
        // From 8 to 80 m with a factor of 0.65 that is 46.8 m, or 13 storeys of 3.6 m, and the
        // split lies at 54.8 m.
        const float split = y0 + std::round((top - y0) * rng.range(0.55f, 0.75f) / storey) * storey;
        tiers.push_back({body, split});
        const layout::Rect upper = body.inset(rng.range(2.5f, 4.5f));
        // This roof closes the lower tier at the step; the upper tier's walls rise from it. The
        // parapet stands on the ledge that stays visible.
        flatRoof(out.roofs, rng, body, split, true, 0);
        tiers.push_back({upper, top});
    } else {
        tiers.push_back({body, top});
    }
    float from = y0;
    for (const auto& [rect, to] : tiers) {
        walls(out.walls, skin, rect, from, to, Color::white());
        if (stone)
            stoneShaft(out, rng, rect, from, to, storey);
        else
            curtainWall(out, rng, rect, from, to, storey);
        // Carries the tier's rectangle out of the loop for the crown, while `from` makes the next
        // tier start where this one ends.
        body = rect;
        from = to;
    }
    // Crowns: a plant room behind a light band, a stepped top, or a lit lantern under a thin cap.
    const Vec3 centre = body.centre(top);
    float peak = top;
    switch (rng.between(0, 2)) {
        case 0: {
            // The band wraps the top of the shaft, and its upper face at top + 0.6 closes it; the
            // plant room stands on that face.
            mesh::box(out.roofs.part("Mullion"), {body.x0 - 0.15f, top - 1.2f, body.z0 - 0.15f},
                      {body.x1 + 0.15f, top + 0.6f, body.z1 + 0.15f}, mesh::kNoBottom);
            // A fifth of the shorter side comes off all round, so a 20 m square top carries a
            // plant room 12 m square.
            const layout::Rect crown = body.inset(std::min(body.width(), body.depth()) * 0.2f);
            walls(out.roofs, "ConcreteDark", crown, top + 0.6f, top + 4.5f, Color::white());
            flatRoof(out.roofs, rng, crown, top + 4.5f, false, 1);
            peak = top + 4.5f;
            break;
        }
        case 1: {
            layout::Rect step = body;
            float y = top;
            for (int k = 0; k < 3; ++k) {
                // Each step loses 14% of its current shorter side on both sides: 20 m becomes
                // 14.4, then 10.4, then 7.5. The insets shrink along with the steps, so the
                // rectangle cannot turn inside out.
                step = step.inset(std::min(step.width(), step.depth()) * 0.14f);
                walls(out.roofs, skin, step, y, y + 3.0f, Color::white());
                y += 3.0f;
                mesh::box(out.roofs.part("Mullion"), {step.x0 - 0.2f, y - 0.4f, step.z0 - 0.2f},
                          {step.x1 + 0.2f, y, step.z1 + 0.2f}, mesh::kNoBottom);
            }
            flatRoof(out.roofs, rng, step, y, false, 0);
            peak = y;
            break;
        }
        default: {
            const layout::Rect lantern = body.inset(1.0f);
            walls(out.roofs, "ConcreteDark", lantern, top, top + 4.0f, Color::white());
            for (FacadeSide side : kSides) {
                const Facade fa = facadeOf(lantern, side);
                facadeQuad(out.windows.part("GlassBand"), fa.frame, 0.4f, top + 0.6f, fa.width - 0.4f,
                           top + 3.4f, kOut);
            }
            // All faces are needed because the cap juts out 0.6 m past the shaft and 1.6 m past
            // the lantern, so its underside can be seen from the street.
            mesh::box(out.roofs.part("Mullion"), {body.x0 - 0.6f, top + 4.0f, body.z0 - 0.6f},
                      {body.x1 + 0.6f, top + 4.6f, body.z1 + 0.6f}, mesh::kAllFaces);
            // One centimetre above the cap, so that the two surfaces do not share a plane.
            flatRoof(out.roofs, rng, lantern, top + 4.61f, false, 0);
            peak = top + 4.6f;
            break;
        }
    }
    // The shaft's height decides, not the crown's. The mast stands on `peak`, which each crown
    // sets to its own top; the beacon sits at the mast's upper end, 12 m higher.
    if (top > 55) {
        const Vec3 c{centre.x, peak, centre.z};
        mesh::cylinder(out.roofs.part("Metal"), c, 0.25f, 0.08f, 12.0f, 6, false);
        mesh::sphere(out.roofs.part("BeaconRed"), c + Vec3(0, 12.2f, 0), Vec3(0.35f), 6, 4);
    }
}

// One box of brick with punched windows. The bay and the window size are drawn once and used on
// all open facades, so the sides of a building match.
void brickApartment(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    const float storey = storeyHeight(plan.style);
    const char* brick = pick(rng, {"BrickRed", "BrickBrown", "BrickYellow"});
    const layout::Rect& r = plan.footprint;
    const float top = plan.height;
    walls(out.walls, brick, r, kBase, top, tintOf(rng, 0.15f));
    plinth(out.walls, r);
    const int floors = static_cast<int>((top - kBase) / storey);
    // Each building draws its own window rhythm.
    const float bay = rng.range(2.7f, 3.4f);
    // The cap leaves at least 0.9 m of brick between windows. With the present ranges it does not
    // come into play: the narrowest bay, 2.7 m, allows 1.8 m and the widest pane is 1.6 m. It
    // matters once the ranges change.
    const WindowGrid grid{bay, std::min(rng.range(1.1f, 1.6f), bay - 0.9f), rng.range(1.4f, 1.9f), 0.9f};
    // Trim: a band over the ground floor and a cornice under the roof, each one ring round the walls.
    const float band = storey + kBase;
    // The band is centred on the first upper floor at 3.2 m. Ground floor windows end at 2.9 m at
    // most and the next sills are at 4.1 m, so it crosses no pane.
    mesh::box(out.walls.part("Trim"), {r.x0 - 0.08f, band - 0.1f, r.z0 - 0.08f},
              {r.x1 + 0.08f, band + 0.1f, r.z1 + 0.08f}, mesh::kAllFaces);
    mesh::box(out.walls.part("Trim"), {r.x0 - 0.3f, top - 0.5f, r.z0 - 0.3f}, {r.x1 + 0.3f, top, r.z1 + 0.3f},
              mesh::kAllFaces);
    for (FacadeSide side : kSides) {
        const Facade fa = facadeOf(r, side);
        // Sides that are not open stay blank walls and use no random draws.
        if (!(plan.openSides & side)) continue;
        const bool door = (plan.streetSides & side) != 0;
        // The door is in the middle of a street facade. The same number goes to punchedWindows,
        // which keeps the ground floor clear there.
        const float doorAt = door ? fa.width * 0.5f : -1.0f;
        punchedWindows(out.windows, rng, fa, storey, 0, floors, 0, grid, 0.5f, doorAt);
        if (!door) continue;
        facadeQuad(out.windows.part("Door"), fa.frame, doorAt - 0.8f, kBase, doorAt + 0.8f, kBase + 2.4f,
                   kOut * 1.5f);
        // A small canopy, 0.9 m deep, 10 cm above the top of the door.
        mesh::box(out.walls.part("Trim"), fa.frame, {doorAt - 1.1f, 2.6f, 0}, {doorAt + 1.1f, 2.75f, 0.9f},
                  mesh::kAllFaces);
    }
    flatRoof(out.roofs, rng, r, top, true, rng.between(1, 2));
    // Older walk-ups keep a wooden water tank on the roof.
    if (top < 26 && rng.chance(0.35f) && r.width() > 8 && r.depth() > 8) {
        // The margin of 2.5 m leaves room for the lid's radius of 1.55 m inside the parapet, and
        // the 8 m test above makes sure that this range is not empty.
        const Vec3 c{rng.range(r.x0 + 2.5f, r.x1 - 2.5f), top, rng.range(r.z0 + 2.5f, r.z1 - 2.5f)};
        for (float dx : {-1.0f, 1.0f})
            for (float dz : {-1.0f, 1.0f})
                mesh::box(out.roofs.part("Metal"), c + Vec3(dx - 0.1f, 0, dz - 0.1f),
                          c + Vec3(dx + 0.1f, 2.0f, dz + 0.1f),
                          mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ);
        // The tank rests on legs 2 m high and ends at 4.4 m, where the lid begins: a cone, since
        // its upper radius is 0.
        mesh::cylinder(out.roofs.part("BenchWood"), c + Vec3(0, 2.0f, 0), 1.4f, 1.4f, 2.4f, 8, false);
        mesh::cylinder(out.roofs.part("RoofSlate"), c + Vec3(0, 4.4f, 0), 1.55f, 0, 0.9f, 8, false);
    }
}

// Windows run in ribbons along the open sides. The width of the panes is worked out once per
// facade and shared by shops and upper storeys, so the joints line up from the ground to the roof.
void concreteBlock(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    const float storey = storeyHeight(plan.style);
    const char* concrete =
        pick(rng, {"Concrete", "ConcreteWarm", "Concrete", "ConcreteBlue", "ConcreteOchre"});
    const layout::Rect& r = plan.footprint;
    const float top = plan.height;
    walls(out.walls, concrete, r, kBase, top, tintOf(rng, 0.12f));
    plinth(out.walls, r);
    const int floors = static_cast<int>((top - kBase) / storey);
    for (FacadeSide side : kSides) {
        if (!(plan.openSides & side)) continue;
        const Facade fa = facadeOf(r, side);
        // Ribbon windows: a band per storey in lengths of a few metres, each lit or dark as a whole.
        const float gap = 0.25f;
        // Panes of about 6 m with 0.8 m of wall at both ends. On a 20 m facade 18.4 m remain,
        // which gives 3 panes; less two gaps of 0.25 m, each is 5.97 m wide.
        const int panes = std::max(1, static_cast<int>((fa.width - 1.6f) / 6.0f));
        const float pane =
            (fa.width - 1.6f - gap * static_cast<float>(panes - 1)) / static_cast<float>(panes);
        // On a street the ground floor is shops and lobbies behind tall glass.
        const bool shops = (plan.streetSides & side) != 0;
        if (shops)
            for (int k = 0; k < panes; ++k) {
                // The second, fourth and further odd-numbered panes give up their last 1.4 m: 1.2
                // m for a door and 0.2 m of wall between door and glass.
                const float x = 0.8f + static_cast<float>(k) * (pane + gap);
                facadeQuad(out.windows.part("ShopWindow"), fa.frame, x, kBase + 0.4f,
                           x + pane - (k % 2 ? 1.4f : 0), 2.9f, kOut);
                if (k % 2)
                    facadeQuad(out.windows.part("Door"), fa.frame, x + pane - 1.2f, kBase, x + pane, 2.5f,
                               kOut);
            }
        // Ribbons start above the shops on a street and at the ground elsewhere. The ledges
        // further down end 5 cm below the panes and begin at storey 1, so they do not cross the
        // shop glass.
        for (int f = shops ? 1 : 0; f < floors; ++f) {
            const float y = kBase + static_cast<float>(f) * storey + 1.0f;
            for (int k = 0; k < panes; ++k) {
                const float x = 0.8f + static_cast<float>(k) * (pane + gap);
                windowPane(out.windows, rng, 0.45f, fa.frame, x, y, x + pane, y + 1.5f);
            }
        }
        // Deep horizontal sills between the ribbons.
        for (int f = 1; f < floors; ++f)
            mesh::box(out.walls.part("ConcreteDark"), fa.frame, {0, kBase + f * storey + 0.7f, 0},
                      {fa.width, kBase + f * storey + 0.95f, 0.25f}, mesh::kPosZ | mesh::kPosY | mesh::kNegY);
    }
    flatRoof(out.roofs, rng, r, top, true, rng.between(1, 3));
}

// A tall ground floor of shops with ordinary storeys above. The 4.2 m has to be used both in the
// storey count and in punchedWindows, or the upper windows would drift from the floors.
void shopRow(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    const float storey = storeyHeight(plan.style);
    const float ground = 4.2f;
    const char* stucco = pick(rng, {"StuccoCream", "StuccoBlue", "StuccoSage", "StuccoSalmon"});
    const layout::Rect& r = plan.footprint;
    const float top = plan.height;
    walls(out.walls, stucco, r, kBase, top, tintOf(rng, 0.1f));
    plinth(out.walls, r);
    // The ground floor counts as one storey, then whole storeys in what is left: with a top of 11
    // m, 6.7 / 3.1 gives 2, so 3 floors in all.
    const int floors = 1 + static_cast<int>((top - kBase - ground) / storey);
    const WindowGrid grid{2.8f, 1.2f, 1.5f, 0.9f};
    for (FacadeSide side : kSides) {
        if (!(plan.openSides & side)) continue;
        const Facade fa = facadeOf(r, side);
        // Starts at storey 1, since the ground floor gets shop fronts on a street and stays blank
        // on other sides.
        punchedWindows(out.windows, rng, fa, storey, 1, floors, ground, grid, 0.55f);
        if (!(plan.streetSides & side)) continue;
        // Shop fronts: big lit windows, a door, an awning and a glowing sign per shop.
        const int shops = std::max(1, static_cast<int>(fa.width / 7.0f));
        const float w = fa.width / static_cast<float>(shops);
        for (int s = 0; s < shops; ++s) {
            const float x0 = static_cast<float>(s) * w + 0.4f, x1 = static_cast<float>(s + 1) * w - 0.4f;
            facadeQuad(out.windows.part("ShopWindow"), fa.frame, x0, kBase + 0.5f, x1 - 1.4f, 3.0f, kOut);
            facadeQuad(out.windows.part("Door"), fa.frame, x1 - 1.2f, kBase, x1 - 0.1f, 2.6f, kOut);
            const char* awning = pick(rng, {"AwningRed", "AwningGreen", "AwningBlue", "AwningOrange"});
            MeshPart& a = out.walls.part(awning);
            // The cloth slopes from 3.6 m at the wall down to 3.1 m at 1.5 m out; the box below
            // adds the hanging edge at the front.
            mesh::quad(a, fa.frame.map({x0, 3.1f, 1.5f}), fa.frame.map({x1, 3.1f, 1.5f}),
                       fa.frame.map({x1, 3.6f, 0}), fa.frame.map({x0, 3.6f, 0}));
            mesh::box(a, fa.frame, {x0, 2.85f, 1.45f}, {x1, 3.1f, 1.55f},
                      mesh::kPosZ | mesh::kNegX | mesh::kPosX);
            // The sign sits above the awning's upper edge and below 4.2 m, where the upper storeys
            // begin. It is written to `windows`, but separateGlow moves all three sign materials
            // to the buildings mesh.
            mesh::box(out.windows.part(pick(rng, {"SignRed", "SignBlue", "SignYellow"})), fa.frame,
                      {x0 + 0.5f, 3.7f, 0}, {x1 - 0.5f, 4.1f, 0.15f},
                      mesh::kPosZ | mesh::kPosY | mesh::kNegY);
        }
    }
    flatRoof(out.roofs, rng, r, top, true, rng.between(0, 1));
}

void townhouse(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    const float storey = storeyHeight(plan.style);
    const char* stucco = pick(rng, {"StuccoCream", "StuccoBlue", "StuccoSage", "StuccoSalmon", "BrickRed"});
    const layout::Rect& r = plan.footprint;
    const float top = plan.height;
    walls(out.walls, stucco, r, kBase, top, tintOf(rng, 0.1f));
    plinth(out.walls, r);
    const int floors = static_cast<int>((top - kBase) / storey);
    const WindowGrid grid{2.6f, 1.1f, 1.9f, 0.8f};
    // No top face, because the roof starts at the same height and reaches 0.18 m further out.
    mesh::box(out.walls.part("Trim"), {r.x0 - 0.12f, top - 0.35f, r.z0 - 0.12f},
              {r.x1 + 0.12f, top, r.z1 + 0.12f},
              mesh::kNegX | mesh::kPosX | mesh::kNegZ | mesh::kPosZ | mesh::kNegY);
    for (FacadeSide side : kSides) {
        const Facade fa = facadeOf(r, side);
        if (!(plan.openSides & side)) continue;
        const bool door = (plan.streetSides & side) != 0;
        // 1.6 m is the middle of the door below, which spans 1.0 to 2.2 m from the left end. Move
        // one and the other has to follow, or a window may land on the door.
        punchedWindows(out.windows, rng, fa, storey, 0, floors, 0, grid, 0.6f, door ? 1.6f : -1.0f);
        if (door)
            facadeQuad(out.windows.part("Door"), fa.frame, 1.0f, kBase, 2.2f, kBase + 2.5f, kOut * 1.5f);
    }
    // The ridge runs along the street, so the long slope faces the rider.
    const bool alongX = (plan.streetSides & (kNorth | kSouth)) != 0 || r.width() >= r.depth();
    // The depth of the house across the ridge, which sets the roof's rise: 10 m across gives 3.5
    // m. From about 17 m the limit of 6 m applies.
    const float span = alongX ? r.depth() : r.width();
    mesh::gable(out.roofs.part(pick(rng, {"RoofTiles", "RoofSlate"})), {r.x0 - 0.3f, top, r.z0 - 0.3f},
                {r.x1 + 0.3f, top, r.z1 + 0.3f}, std::min(span * 0.35f, 6.0f), alongX);
}

}  // namespace

// The style functions divide the height by this to count their window rows, so a new value changes
// the number of storeys in a building of the same height. The last style leaves the switch, so the
// function returns a value on all paths.
float storeyHeight(BuildingStyle style) {
    switch (style) {
        case BuildingStyle::GlassTower:
            return 3.6f;
        case BuildingStyle::ConcreteBlock:
            return 3.3f;
        case BuildingStyle::ShopRow:
            return 3.1f;
        case BuildingStyle::Townhouse:
            return 3.2f;
        case BuildingStyle::BrickApartment:
            break;
    }
    return 3.1f;
}

// The switch has no default: a new style needs a case here, or its buildings would produce no
// geometry. The stream is left wherever the style function stopped, and the next building goes on
// from there.
void buildBuilding(const BuildingPlan& plan, Rng& rng, BuildingMeshes& out) {
    switch (plan.style) {
        case BuildingStyle::GlassTower:
            glassTower(plan, rng, out);
            return;
        case BuildingStyle::BrickApartment:
            brickApartment(plan, rng, out);
            return;
        case BuildingStyle::ConcreteBlock:
            concreteBlock(plan, rng, out);
            return;
        case BuildingStyle::ShopRow:
            shopRow(plan, rng, out);
            return;
        case BuildingStyle::Townhouse:
            townhouse(plan, rng, out);
            return;
    }
}
