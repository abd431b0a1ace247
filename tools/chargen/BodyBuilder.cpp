/*
 * Builds one skinned mesh of a person from a look (sizes, clothes, colours) and a skeleton. Joint
 * positions are read once from the skeleton's reference pose; the torso, limbs, shoes and clothes
 * are then swept as rings along them, and the hands and head are made of ellipsoids. Each ring
 * carries its colour and joint weights, and hooks recolour, move or reweight single vertices for
 * stripes, soles, hair and cloth. The parts overlap instead of being welded, so their ends have to
 * stay hidden inside one another. They all go into one mesh, which build() moves out at the end.
 */
#include "BodyBuilder.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Look = CharacterLook;

// Sets alpha to 1 whatever c had. A factor above 1 brightens and is not clamped: 0.9 at 1.2 gives
// 1.08.
Color shade(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, 1.0f}; }

struct Joints {
    std::array<Vec3, kJointCount> at;
};

Joints positionsOf(const Skeleton21& k) {
    Joints j;
    const auto world = k.world(k.reference());
    // Column 3 of a joint's world matrix is its position; its rotation is dropped, so the parts
    // below take their directions from the joints' places.
    for (int i = 0; i < kJointCount; ++i) j.at[i] = Vec3(world[i][3]);
    return j;
}

// A limb as a chain of four points (u = 0..3 along it) with its four joints; weights blend smoothly
// across each inner point so bends stay closed.
struct Chain {
    std::array<Vec3, 4> point;
    // joint[k] hands over to joint[k + 1] around blendAt[k].
    std::array<int, 4> joint;
    // Half widths: a blend runs from blendAt - blendWidth to blendAt + blendWidth.
    std::array<float, 3> blendWidth;  // in u, around u = 0.5+... (see influence)
    // Must rise, and the ranges must not overlap, because influence() mixes just two joints at a
    // time.
    std::array<float, 3> blendAt;

    Vec3 at(float u) const {
        // Clamping the segment lets u = 3 land on point[3], as segment 2 with t = 1. At u = 2.4
        // the result is 0.4 of the way from point[2] to point[3]; a u past the ends runs on along
        // the end segment.
        const int s = std::clamp(static_cast<int>(std::floor(u)), 0, 2);
        const float t = u - s;
        return point[s] + (point[s + 1] - point[s]) * t;
    }
    Influence influence(float u) const {
        // Walks the blends in order, and each one that has begun replaces the result of the one
        // before, which was complete by then. On the arm, u = 1.5 is past the first blend (0.2 to
        // 1.3) and before the second (1.78 to 2.22), so joint[1] has the full weight.
        Influence inf = Influence::one(joint[0]);
        for (int k = 0; k < 3; ++k) {
            const float t = smooth01(blendAt[k] - blendWidth[k], blendAt[k] + blendWidth[k], u);
            if (t <= 0) break;
            inf = Influence::mix(joint[k], joint[k + 1], t);
            if (t < 1) break;
        }
        return inf;
    }
};

// Radius along a limb by a table of (u, radius) kept in rising u.
float profile(const std::vector<Vec2>& table, float u) {
    // Outside the table the end radii hold. The table must not be empty.
    if (u <= table.front().x) return table.front().y;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (u <= table[i].x) {
            // On the arm, u = 1.85 is halfway between 1.7 (0.043) and 2.0 (0.038) and gives
            // 0.0405, times the width scale.
            const float t = (u - table[i - 1].x) / (table[i].x - table[i - 1].x);
            return table[i - 1].y + (table[i].y - table[i - 1].y) * t;
        }
    return table.back().y;
}

// Sample points along a limb: a regular spacing plus the two sides of every colour edge, so colours
// change at a seam rather than fading over a whole ring.
std::vector<float> samplesWithEdges(std::vector<float> regular, const std::vector<float>& edges) {
    for (float e : edges) {
        regular.push_back(e - 0.012f);
        regular.push_back(e + 0.012f);
    }
    std::sort(regular.begin(), regular.end());
    // Drops samples within 0.008 of the last one kept, which would make rings that almost
    // coincide. The two sides of an edge are 0.024 apart, so they do not remove each other. An
    // edge at 1.3 yields 1.288, 1.3 and 1.312.
    std::vector<float> out;
    for (float u : regular)
        if (out.empty() || u - out.back() > 0.008f) out.push_back(u);
    return out;
}

// Holds the look and the scales while the parts are added one by one. It keeps references, so the
// look and the skeleton must outlive it, and it serves a single build, since build() gives its
// mesh away. Side -1 is left and +1 is right, along x.
class Builder {
public:
    Builder(const Look& look, const Skeleton21& k) : look_(look), k_(k), j_(positionsOf(k)) {
        // The sizes below are metres for a person 1.78 tall. A height of 1.602 gives h_ = 0.9, and
        // a body width of 1.1 then gives w_ = 0.99. The joints are not scaled here, so the
        // skeleton must already fit the look's height.
        h_ = look.body.height / 1.78f;
        w_ = look.body.width * h_;
    }

    SkinMesh build() {
        torso();
        for (int side : {-1, 1}) {
            arm(side);
            hand(side);
            leg(side);
            shoe(side);
        }
        // A hemEnd of exactly 0 means there is no coat or skirt.
        if (look_.hemEnd != 0) hem();
        // The tie widens downwards, from a half width of 0.012 to 0.028. The blouse does the
        // opposite, 0.06 to 0.004, which makes its V. The tie's larger lift puts it in front
        // should a look have both.
        if (look_.tie) frontPanel(0.012f, 0.028f, 0.06f, 0.008f);
        if (look_.blouse) frontPanel(0.06f, 0.004f, 0.16f, 0.004f);
        neck();
        head();
        return std::move(mesh_);
    }

private:
    float hipsY() const { return j_.at[kHips].y; }

    // Torso from the crotch to the base of the neck, elliptic rings a little boxy at the shoulders.
    void torso() {
        // The left shoulder's height stands for both, as the rings lie level.
        const float hy = hipsY(), sy = j_.at[kSpine].y, cy = j_.at[kChest].y, shy = j_.at[kShoulderL].y;
        const float w = w_, g = look_.body.girth * h_, hw = w_ * look_.hips;
        const bool suit = look_.legs == Look::Legs::Suit;
        const Color top = look_.top, bottom = suit ? look_.top : look_.bottom;
        const bool belted = look_.legs == Look::Legs::Trousers && look_.hemEnd == 0;
        // A belt in a darkened shoe colour shows just with trousers and no hem. Under a coat or
        // skirt the ring takes the top's colour, and otherwise the bottom's, so no odd line
        // appears at the waist.
        const Color belt = belted ? shade(look_.shoes, 0.9f) : (look_.hemEnd != 0 ? top : bottom);
        // Two rings 0.024 h_ apart straddle this height, so the colour changes in a narrow seam
        // between them.
        const float waist = sy + 0.03f * h_;
        struct Ring {
            float y, rx, rz, z;
            Color c;
            Influence inf;
        };
        // Extra depth of the belly in metres: a girth of 1.2 adds 0.018, and one below 1 takes
        // depth away.
        const float belly = (look_.body.girth - 1.0f) * 0.09f;
        // Ordered from the crotch upwards. Rings below the waist scale with the hips, those from
        // the waist up with the body's width alone. The weight passes from hips to spine to chest
        // on the way, and the last ring gives the neck a small share so that the collar follows
        // it.
        std::vector<Ring> rings = {
            {hy - 0.115f * h_, 0.11f * hw, 0.085f * g, -0.005f, bottom, Influence::one(kHips)},
            {hy - 0.07f * h_, 0.158f * hw, 0.108f * g, -0.008f, bottom, Influence::one(kHips)},
            {hy - 0.01f * h_, 0.168f * hw, 0.112f * g, -0.004f, bottom, Influence::one(kHips)},
            {hy + 0.05f * h_, 0.155f * hw, 0.108f * g + belly * 0.6f, 0.004f + belly * 0.3f, bottom,
             Influence::mix(kHips, kSpine, 0.25f)},
            {waist - 0.012f * h_, 0.145f * w, 0.104f * g + belly, 0.006f + belly * 0.5f, suit ? top : belt,
             Influence::mix(kHips, kSpine, 0.6f)},
            {waist + 0.012f * h_, 0.143f * w, 0.104f * g + belly, 0.006f + belly * 0.5f, top,
             Influence::mix(kHips, kSpine, 0.75f)},
            {sy + 0.11f * h_, 0.148f * w, 0.108f * g + belly * 0.7f + look_.bust * 0.3f,
             0.008f + belly * 0.3f, top, Influence::mix(kSpine, kChest, 0.5f)},
            {cy + 0.04f * h_, 0.165f * w, 0.115f * g + look_.bust, 0.012f + look_.bust * 0.5f, top,
             Influence::one(kChest)},
            {cy + 0.11f * h_, 0.175f * w, 0.112f * g + look_.bust * 0.6f, 0.006f, top,
             Influence::one(kChest)},
            {shy - 0.01f * h_, 0.172f * w, 0.098f * g, -0.004f, top, Influence::one(kChest)},
            {shy + 0.015f * h_, 0.158f * w, 0.088f * g, -0.008f, top, Influence::one(kChest)},
            {shy + 0.035f * h_, 0.118f * w, 0.076f * g, -0.01f, top, Influence::one(kChest)},
            {shy + 0.05f * h_, 0.075f * w, 0.06f * g, -0.012f, top, Influence::mix(kChest, kNeck, 0.15f)},
        };
        std::vector<Section> sections;
        for (const Ring& r : rings) sections.push_back({{0, r.y, r.z}, r.rx, r.rz, r.c, r.inf});
        SweepStyle style;
        style.segments = 24;
        style.power = 2.4f;
        style.capLength = 0.6f;
        const float chestTop = cy + 0.11f * h_;
        if (look_.legs == Look::Legs::Suit) {  // leathers: a white band over the shoulders and chest
            const Color stripe = look_.accent;
            const float band = 0.06f * h_;
            // Picks vertices by height, so it colours rings that fall inside the window. The ring
            // at cy + 0.11 h_ does; the one at cy + 0.04 h_ lies 0.07 h_ lower, beyond the band of
            // 0.06 h_, and keeps its colour.
            style.hook = [=](SweepVertex& v) {
                if (v.position.y > chestTop - band && v.position.y < chestTop + 0.01f) v.color = stripe;
            };
        }
        mesh_.sweep(sections, style);
    }

    void neck() {
        // The top ring sits 0.05 h_ above the head joint, while the head's ellipsoid reaches down
        // to about 0.017 h_ below it, so the neck's upper end is hidden inside the head.
        const Vec3 base = j_.at[kNeck] + Vec3(0, -0.07f * h_, -0.01f),
                   top = j_.at[kHead] + Vec3(0, 0.05f * h_, 0);
        const float r = 0.052f * w_;
        // hemEnd is measured from the knee, so a negative value is a long coat or skirt ending
        // below it; that look gets a raised collar.
        const bool collar = look_.headWear == Look::HeadWear::Helmet || look_.hemEnd < 0;
        const Color low = collar ? look_.top : look_.skin;
        // The middle rings are 0.03 apart, and with a collar the colour changes from cloth to skin
        // between them.
        std::vector<Section> s = {
            {base, r * 1.15f, r * 1.1f, low, Influence::mix(kChest, kNeck, 0.3f)},
            {(base + top) * 0.5f + Vec3(0, -0.02f, 0), r, r, collar ? look_.top : look_.skin,
             Influence::one(kNeck)},
            {(base + top) * 0.5f + Vec3(0, 0.01f, 0), r, r, look_.skin, Influence::mix(kNeck, kHead, 0.3f)},
            {top, r * 0.95f, r, look_.skin, Influence::one(kHead)},
        };
        if (!collar) s[1].color = look_.skin;
        // Replaces the ring colours set above, so no skin shows below a helmet.
        if (look_.headWear == Look::HeadWear::Helmet)
            for (Section& sec : s) sec.color = look_.bottom;
        SweepStyle style;
        style.segments = 12;
        mesh_.sweep(s, style);
    }

    void arm(int side) {
        const float sx = static_cast<float>(side);  // -1 left, +1 right
        // The code counts on four consecutive joint numbers per arm, from the shoulder to the
        // hand.
        const int first = side < 0 ? kShoulderL : kShoulderR;
        Chain c;
        // The skin's top runs a little below the joints so the shoulder slopes into the arm.
        c.point = {j_.at[first + 1] + Vec3(-sx * 0.06f * w_, -0.03f * h_, -0.005f),
                   j_.at[first + 1] - Vec3(0, 0.045f * h_, 0), j_.at[first + 2], j_.at[first + 3]};
        c.joint = {first, first + 1, first + 2, first + 3};
        // The shoulder's blend is wide, 0.2 to 1.3, because the whole upper end of the arm moves
        // with it; the elbow's is 1.78 to 2.22. The wrist's starts at 2.9, so the last ring at
        // 2.97 already follows the hand in part.
        c.blendAt = {0.75f, 2.0f, 3.0f};
        c.blendWidth = {0.55f, 0.22f, 0.1f};
        const float r = w_;
        // A long sleeve stands 0.006 h_ off the arm, a shorter one 0.01 h_.
        const float sleeveWide = look_.sleeveEnd >= 2.9f ? 0.006f * h_ : 0.01f * h_;
        const std::vector<Vec2> radii = {{0.0f, 0.05f * r},  {1.0f, 0.053f * r}, {1.3f, 0.049f * r},
                                         {1.7f, 0.043f * r}, {2.0f, 0.038f * r}, {2.3f, 0.04f * r},
                                         {2.6f, 0.036f * r}, {2.97f, 0.027f * r}};
        const std::vector<float> u = samplesWithEdges(
            {0.0f, 0.5f, 1.0f, 1.3f, 1.6f, 1.85f, 2.0f, 2.15f, 2.4f, 2.7f, 2.97f}, {look_.sleeveEnd});
        std::vector<Section> s;
        for (float x : u) {
            // The test and the extra samples use the same sleeveEnd, so the colour and the step in
            // radius fall between two close rings. A value of 0 leaves the arm bare.
            const bool covered = x < look_.sleeveEnd;
            Section sec;
            sec.centre = c.at(x);
            sec.rx = sec.rz = profile(radii, x) + (covered ? sleeveWide : 0.0f);
            sec.color = covered ? look_.sleeve : look_.skin;
            sec.influence = c.influence(x);
            s.push_back(sec);
        }
        SweepStyle style;
        style.segments = 12;
        style.side = Vec3(0, 0, 1);
        if (look_.legs == Look::Legs::Suit) {  // white stripe down the outside of each sleeve
            const Color stripe = look_.accent;
            // Multiplying by sx makes outward positive on both arms, so one test serves left and
            // right.
            style.hook = [=](SweepVertex& v) {
                if (v.radial.x * sx > 0.75f) v.color = stripe;
            };
        }
        mesh_.sweep(s, style);
    }

    void hand(int side) {
        const int h = side < 0 ? kHandL : kHandR;
        // The hand continues the line of the forearm. The joint numbered just before the hand must
        // be the elbow and must not lie on the wrist, or there is no direction to normalise. The
        // mitten is centred 0.068 h_ past the wrist with a half length of 0.075 h_, so it reaches
        // back over the arm's end.
        const Vec3 wrist = j_.at[h], dir = glm::normalize(j_.at[h] - j_.at[h - 1]);
        const Color c = look_.gloves ? shade(look_.shoes, 1.2f) : look_.skin;
        // A mitten, palm facing the thigh, and a thumb to its front.
        mesh_.ellipsoid(wrist + dir * (0.068f * h_), dir, Vec3(1, 0, 0),
                        Vec3(0.022f, 0.075f, 0.04f) * h_ * (look_.gloves ? 1.15f : 1.0f), c,
                        Influence::one(h), 8, 10);
        // The thumb has the mitten's colour and joint, so the two move as one piece.
        mesh_.ellipsoid(wrist + dir * (0.04f * h_) + Vec3(0, 0, 0.035f * h_), dir + Vec3(0, 0, 0.6f),
                        Vec3(1, 0, 0), Vec3(0.016f, 0.04f, 0.016f) * h_, c, Influence::one(h), 6, 8);
    }

    void leg(int side) {
        const int first = side < 0 ? kUpperLegL : kUpperLegR;
        Chain c;
        // Starts 0.08 h_ above the hip joint and slightly outward, which roots the thigh inside
        // the torso. That first stretch follows the hips, and the blend to the thigh is spread
        // over 0.4 to 1.3.
        c.point = {j_.at[first] + Vec3(0.012f * side, 0.08f * h_, 0), j_.at[first], j_.at[first + 1],
                   j_.at[first + 2]};
        c.joint = {kHips, first, first + 1, first + 2};
        c.blendAt = {0.85f, 2.0f, 2.97f};
        c.blendWidth = {0.45f, 0.2f, 0.08f};
        // A tenth of the leg's thickness follows the hip factor: hips of 1.2 make the leg 1.02
        // times as thick.
        const float r = w_ * (0.9f + 0.1f * look_.hips);
        std::vector<Vec2> radii = {{0.0f, 0.088f * r}, {1.0f, 0.094f * r}, {1.5f, 0.076f * r},
                                   {1.9f, 0.058f * r}, {2.0f, 0.056f * r}, {2.3f, 0.06f * r},
                                   {2.5f, 0.06f * r},  {2.8f, 0.044f * r}, {3.0f, 0.04f * r}};
        const bool loose = look_.legs == Look::Legs::Trousers;
        const float cover = look_.legCoverEnd;
        const float boot = look_.bootTop;
        // Every height at which the colour may change gets its own pair of samples: the end of the
        // cover, the boot's top and the sock's top.
        std::vector<float> edges = {cover};
        if (boot > 0) edges.push_back(boot);
        const bool socks = look_.legs == Look::Legs::Shorts;
        if (socks) edges.push_back(2.8f);
        const std::vector<float> u = samplesWithEdges(
            {0.0f, 0.5f, 1.0f, 1.3f, 1.6f, 1.8f, 1.95f, 2.05f, 2.2f, 2.45f, 2.7f, 2.95f, 3.0f}, edges);
        std::vector<Section> s;
        for (float x : u) {
            Section sec;
            sec.centre = c.at(x);
            float radius = profile(radii, x);
            if (look_.hemEnd != 0 && x < 1.4f) radius *= 0.85f;  // under the coat or skirt
            // The three tests run from the inside out: cloth or skin first, then the sock, then
            // the boot. Where they overlap the later one sets the colour, so their order matters.
            if (x < cover) {
                sec.color = look_.legs == Look::Legs::Suit ? look_.bottom : look_.bottom;
                // Keeps trousers from hugging the knee (0.056 r) and the ankle (0.04 r): from u =
                // 1.5 down they hang at 0.062 r or more, before the cloth's 0.006 is added.
                if (loose && x > 1.5f) radius = std::max(radius, 0.062f * r);
                radius += 0.006f;
            } else {
                sec.color = look_.legSkin;
            }
            if (socks && x > 2.8f) sec.color = look_.accent;
            if (boot > 0 && x > boot) {
                sec.color = look_.shoes;
                // Starts from the radius with the cloth already on it, so the boot encloses the
                // trouser leg instead of cutting through it.
                radius = std::max(radius, 0.052f * r) + 0.008f;
            }
            sec.rx = sec.rz = radius;
            sec.influence = c.influence(x);
            s.push_back(sec);
        }
        SweepStyle style;
        style.segments = 14;
        style.capEnd = true;
        if (look_.legs == Look::Legs::Suit) {  // knee sliders
            const Color slider = look_.accent, boot = look_.shoes;
            style.hook = [=](SweepVertex& v) {
                // An exact comparison works because boot rings take look_.shoes unchanged. A suit
                // whose bottom has the very same colour would get no sliders either.
                if (v.color.r == boot.r && v.color.g == boot.g && v.color.b == boot.b)
                    return;  // boots stay plain
                // radial.z above 0.55 keeps the slider on the front of the leg.
                if (v.radial.z > 0.55f && std::abs(v.along - 0.6f) < 0.05f) v.color = slider;
            };
        }
        mesh_.sweep(s, style);
    }

    void shoe(int side) {
        // The toe joint must be numbered right after the foot.
        const int foot = side < 0 ? kFootL : kFootR, toes = foot + 1;
        const Vec3 ankle = j_.at[foot];
        const float h = h_, toeZ = j_.at[toes].z;
        struct Ring {
            float z, y, rx, ry;
        };
        // Boots are a tenth wider and higher; the ring spacing along z, and with it the length
        // from heel to toe, stays the same.
        const float big = look_.bootTop > 0 ? 1.1f : 1.0f;
        // Listed from the heel forwards. The heights count from the ground and not from the ankle,
        // so the character is taken to stand on y = 0.
        const std::vector<Ring> rings = {{-0.065f, 0.045f, 0.036f, 0.036f}, {-0.04f, 0.058f, 0.044f, 0.055f},
                                         {0.0f, 0.058f, 0.048f, 0.058f},    {0.05f, 0.048f, 0.05f, 0.046f},
                                         {0.11f, 0.036f, 0.049f, 0.034f},   {0.16f, 0.03f, 0.044f, 0.029f},
                                         {0.195f, 0.028f, 0.034f, 0.024f}};
        std::vector<Section> s;
        for (const Ring& r : rings) {
            Section sec;
            sec.centre = Vec3(ankle.x + side * 0.004f, r.y * h * big, ankle.z + r.z * h);
            sec.rx = r.rx * h * big;
            sec.rz = r.ry * h * big;
            sec.color = look_.shoes;
            sec.influence = Influence::mix(foot, toes, smooth01(toeZ - 0.035f, toeZ + 0.02f, r.z * h));
            s.push_back(sec);
        }
        SweepStyle style;
        style.segments = 14;
        style.side = Vec3(1, 0, 0);
        style.capLength = 0.8f;
        const Color sole = shade(look_.shoes, 0.45f);
        // Green stands in for brightness here: light shoes get a sole in the accent colour, others
        // a darkened one.
        const bool bright = look_.shoes.g > 0.6f;
        const Color sporty = look_.accent;
        style.hook = [=](SweepVertex& v) {
            // At scale 1 the rings' lowest points lie between 0 and 0.009 (y less ry), so each
            // ring has vertices under this limit and the sole runs from heel to toe without a gap.
            if (v.position.y < 0.012f) {  // a flat sole, in a darker colour
                v.position.y = 0;
                v.color = bright ? sporty : sole;
            }
        };
        mesh_.sweep(s, style);
    }

    // A coat's or a skirt's lower part: a cone from the waist to the hem, following the thighs.
    void hem() {
        const float hy = hipsY(), knee = j_.at[kLowerLegL].y;
        // A hemEnd of 0.1 puts the hem 0.1 h_ above the knee, a negative one below it.
        const float top = hy + 0.04f * h_, bottom = knee + look_.hemEnd * h_;
        const float hw = w_ * look_.hips, g = look_.body.girth * h_;
        const bool skirt = look_.legs == Look::Legs::Skirt;
        const float flare = skirt ? 1.25f : 1.12f;
        std::vector<Section> s;
        const int steps = 6;
        // The top ring tucks inside the torso, so no gap shows at the waist.
        s.push_back(
            {Vec3(0, top + 0.05f * h_, 0.0f), 0.13f * w_, 0.095f * g, look_.hem, Influence::one(kHips)});
        // Seven rings from the waist to the hem; with the tucked one above, s holds eight.
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            Section sec;
            sec.centre = Vec3(0, top + (bottom - top) * t, -0.004f);
            // Rounds the cloth over the hips: 8 per cent wider at t = 0.2, and back to none from t
            // = 0.4 on.
            const float bulge = 1.0f + 0.08f * std::sin(3.1415927f * std::min(1.0f, t * 2.5f));
            // The width grows with the flare, and the fixed 0.035 keeps the cloth clear of the
            // body. With scales of 1 the waist ring is 0.193 wide, against 0.168 for the torso's
            // widest ring below the waist.
            sec.rx = (0.158f * hw + 0.022f * t) * bulge * (1 + (flare - 1) * t) + 0.035f;
            sec.rz = (0.11f * g + 0.02f * t) * bulge * (1 + (flare - 1) * t) + 0.024f;
            sec.color = look_.hem;
            // Only a starting value: the hook below sets new weights for each vertex.
            sec.influence = Influence::one(kHips);
            s.push_back(sec);
        }
        SweepStyle style;
        style.segments = 24;
        style.capStart = false;
        style.capEnd = false;
        // Divides in the hook, so the hem has to end below the top.
        const float len = top - bottom;
        const bool coat = !skirt;
        const Color edge = shade(look_.hem, 0.75f);
        style.hook = [=](SweepVertex& v) {
            // 0 at the waist and 1 at the hem; the tucked ring lies above the waist and is held at
            // 0.
            const float t = std::max(0.0f, (top - v.position.y) / len);
            // The cloth follows the thigh on its side, more towards the hem.
            const float share = 0.9f * smooth01(-0.1f, 0.7f, t);
            // 0 on the left, 0.5 in the middle and 1 on the right, changing over x = -0.09 to
            // 0.09. The cloth between the legs is thus shared by both thighs and does not tear
            // apart when one leg swings.
            const float right = 0.5f + 0.5f * std::clamp(v.position.x / 0.09f, -1.0f, 1.0f);
            v.influence.joint = {kHips, kUpperLegL, kUpperLegR, 0};
            // Adds up to 1 for any share and side. From t = 0.7 on, the hips keep 0.1 and the
            // thighs divide 0.9.
            v.influence.weight = {1 - share, share * (1 - right), share * right, 0};
            if (coat && v.radial.z > 0.97f) v.color = edge;  // the coat's front opening
        };
        mesh_.sweep(s, style);
        // The hem's inside, so the cloth is not see-through from below.
        std::vector<Section> inner = s;
        // Set in by 0.006 so the lining does not coincide with the outer cloth.
        for (Section& sec : inner) {
            sec.rx -= 0.006f;
            sec.rz -= 0.006f;
            sec.color = shade(look_.hem, 0.5f);
        }
        // Leaves the three rings nearest the hem, t = 4/6, 5/6 and 1. The list must hold at least
        // three.
        inner.erase(inner.begin(), inner.end() - 3);
        // The copy brings the hook along. It weighs vertices by position, so the lining moves
        // nearly as the cloth outside it does.
        SweepStyle innerStyle = style;
        innerStyle.inward = true;
        mesh_.sweep(inner, innerStyle);
    }

    // A thin strip lying on the chest from the collar down: a tie, or the blouse showing in a V
    // between the lapels of a jacket.
    void frontPanel(float topWidth, float bottomWidth, float bottomOverSpine, float lift) {
        // The upper end lies just above the shoulder joints; the lower end is given as a height
        // above the spine joint.
        const float top = j_.at[kShoulderL].y + 0.02f * h_, bottom = j_.at[kSpine].y + bottomOverSpine * h_;
        const float g = look_.body.girth * h_;
        std::vector<Section> s;
        const int steps = 5;
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            const float y = top + (bottom - top) * t;
            // Follows the front of the torso by formula, not by reading its rings, so a change to
            // the torso's depths needs a matching one here. The first sine swells the upper chest
            // and is gone from about t = 0.62; the bust's share peaks at t = 0.5.
            const float depth = 0.10f * g + 0.016f * std::sin(3.1415927f * std::min(1.0f, t * 1.3f + 0.2f)) +
                                look_.bust * std::sin(3.1415927f * t);
            Section sec;
            sec.centre = Vec3(0, y, depth + lift);
            sec.rx = (topWidth + (bottomWidth - topWidth) * t) * h_;
            sec.rz = 0.005f;
            sec.color = look_.accent;
            // The upper half moves with the chest. Below it the spine's share grows from 0 to 0.5
            // * 1.2 = 0.6 at the lower end, so the strip bends with the torso behind it.
            sec.influence =
                t < 0.5f ? Influence::one(kChest) : Influence::mix(kChest, kSpine, (t - 0.5f) * 1.2f);
            s.push_back(sec);
        }
        SweepStyle style;
        style.segments = 8;
        style.side = Vec3(1, 0, 0);
        mesh_.sweep(s, style);
    }

    void head() {
        const Vec3 centre = j_.at[kHead] + Vec3(0, 0.095f * h_, 0.012f * h_);
        // Half sizes, so the head is 0.224 h_ tall.
        const Vec3 radii = Vec3(0.078f, 0.112f, 0.098f) * h_;
        const Influence inf = Influence::one(kHead);
        const bool helmet = look_.headWear == Look::HeadWear::Helmet;
        // A helmet replaces the whole head: hair, nose, ears and eyes are skipped.
        if (helmet) {
            helmetOn(centre, radii, inf);
            return;
        }
        const Look::Hair style = look_.hairStyle;
        const Color hair = look_.hair, skin = look_.skin;
        const bool flatCap = look_.headWear == Look::HeadWear::FlatCap;
        const bool band = look_.headWear == Look::HeadWear::Headband;
        const Color bandColor = look_.headWearColor;
        mesh_.ellipsoid(centre, Vec3(0, 1, 0), Vec3(1, 0, 0), radii, skin, inf, 14, 20, [=](SweepVertex& v) {
            // The hook works on the direction from the head's centre: y up, z to the face. Hair is
            // painted on and pushed out first, and the headband comes after, so it covers the
            // hair.
            const Vec3 d = v.radial;
            // The hairline: high at the forehead, low at the nape, over the ears at the sides.
            float line = 0.25f - 0.55f * std::max(0.0f, -d.z) - 0.15f * std::abs(d.x);
            // The line falls further for a bob: 0.3 at the forehead, -0.25 at the sides and -0.8
            // at the nape, against 0.25, 0.1 and -0.3 for the usual cut.
            if (style == Look::Hair::Bob) line = 0.3f - 1.1f * std::max(0.0f, -d.z) - 0.55f * std::abs(d.x);
            if (style == Look::Hair::Thin) line = 0.45f - 0.5f * std::max(0.0f, -d.z) - 0.1f * std::abs(d.x);
            // Thin hair leaves the crown above 0.75 bare, unless a flat cap covers it anyway.
            if (d.y > line && !(style == Look::Hair::Thin && d.y > 0.75f && !flatCap)) {
                v.color = hair;
                // Under a flat cap the hair gets no thickness, so it does not push through the
                // cloth.
                const float volume = flatCap && d.y > 0.3f ? 0.0f : style == Look::Hair::Bob ? 0.022f : 0.01f;
                v.position += v.radial * volume;
            }
            if (band && d.y > 0.22f && d.y < 0.42f) {
                v.color = bandColor;
                // Added to the hair's own offset, so over hair 0.01 thick the band stands 0.022
                // out.
                v.position += v.radial * 0.012f;
            }
            // Chin narrower and jaw forward: a head, not an egg.
            if (d.y < -0.2f) v.position.x *= 0.9f + 0.1f * (1 + d.y);
        });
        // Nose, ears and eyes.
        const float fz = centre.z + radii.z;
        mesh_.ellipsoid(Vec3(0, centre.y - 0.012f * h_, fz - 0.004f), Vec3(0, 1, 0.35f), Vec3(1, 0, 0),
                        Vec3(0.013f, 0.026f, 0.016f) * h_, shade(skin, 0.94f), inf, 5, 8);
        for (float sx : {-1.0f, 1.0f}) {
            // Sunk 0.004 into the side of the head so that no gap shows behind the ear.
            mesh_.ellipsoid(Vec3(sx * (radii.x - 0.004f), centre.y - 0.005f * h_, centre.z - 0.006f),
                            Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0.012f, 0.028f, 0.018f) * h_,
                            shade(skin, 0.92f), inf, 5, 8);
            mesh_.ellipsoid(Vec3(sx * 0.031f * h_, centre.y + 0.016f * h_, fz - 0.017f * h_), Vec3(0, 1, 0),
                            Vec3(1, 0, 0), Vec3(0.011f, 0.007f, 0.007f) * h_, Color{0.08f, 0.07f, 0.07f, 1},
                            inf, 4, 6);
        }
        if (style == Look::Hair::Bob) {  // the hair's volume over the back of the head and the neck
            // Wider than the head (0.088 against 0.078) but set back: its front reaches 0.055 h_
            // ahead of the centre, well short of the face at 0.098 h_.
            mesh_.ellipsoid(centre + Vec3(0, -0.035f, -0.03f) * h_, Vec3(0, 1, 0), Vec3(1, 0, 0),
                            Vec3(0.088f, 0.09f, 0.085f) * h_, hair, inf, 8, 14);
        }
        if (flatCap) {
            const Color cap = look_.headWearColor, trim = look_.headWearTrim;
            // Without this limit the cap's ellipsoid would hang down to the eyes, since its centre
            // is 0.045 h_ above the head's and its half height is 0.08 h_.
            const float rim = centre.y + 0.035f * h_;
            mesh_.ellipsoid(centre + Vec3(0, 0.045f, 0.004f) * h_, Vec3(0, 1, -0.12f), Vec3(1, 0, 0),
                            Vec3(0.091f, 0.08f, 0.11f) * h_, cap, inf, 9, 18, [=](SweepVertex& v) {
                                if (v.position.y < rim) v.position.y = rim;  // flat underneath
                            });
            // The peak: a flat disc close to the rim's height and centred 0.1 h_ forward, so that
            // its front half stands out beyond the forehead.
            mesh_.ellipsoid(centre + Vec3(0, 0.038f, 0.1f) * h_, Vec3(0, 1, 0.3f), Vec3(1, 0, 0),
                            Vec3(0.072f, 0.01f, 0.05f) * h_, trim, inf, 4, 14);
        }
    }

    // The shell is the head's ellipsoid grown by fixed margins and cut off at the neck. The
    // visor's front reaches 0.02 beyond the shell's, while its sides stay at 0.9 of the shell's
    // width and sink into it, so it shows at the front alone.
    void helmetOn(const Vec3& centre, const Vec3& radii, const Influence& inf) {
        const Color shell = look_.headWearColor, trim = look_.headWearTrim;
        const Vec3 hr = Vec3(radii.x + 0.042f, radii.y + 0.03f, radii.z + 0.04f);
        const Vec3 c = centre + Vec3(0, -0.005f, 0.0f);
        mesh_.ellipsoid(c, Vec3(0, 1, 0), Vec3(1, 0, 0), hr, shell, inf, 14, 20, [=](SweepVertex& v) {
            const Vec3 d = v.radial;
            if (std::abs(d.x) < 0.18f && d.y > -0.2f) v.color = trim;  // a stripe over the crown
            // Vertices lower than 0.7 of the half height are lifted to that level, which gives the
            // shell a level lower rim.
            if (d.y < -0.55f) v.position.y = std::max(v.position.y, c.y - hr.y * 0.7f);  // open at the neck
            if (d.y < -0.3f && d.z > 0.3f) v.position.z += 0.01f;                        // chin bar
        });
        // The dark visor in front of the eyes.
        mesh_.ellipsoid(c + Vec3(0, 0.012f, 0.035f), Vec3(0, 1, 0), Vec3(1, 0, 0),
                        Vec3(hr.x * 0.9f, 0.045f, hr.z - 0.015f), Color{0.05f, 0.06f, 0.08f, 1}, inf, 6, 20);
    }

    const Look& look_;
    const Skeleton21& k_;
    Joints j_;
    float h_ = 1, w_ = 1;
    SkinMesh mesh_;
};

}  // namespace

// The builder lives for this one expression, so its references to the look and the skeleton cannot
// outlast them. The mesh is in the pose of the skeleton's reference, which its joint weights
// assume.
SkinMesh buildBody(const CharacterLook& look, const Skeleton21& skeleton) {
    return Builder(look, skeleton).build();
}
