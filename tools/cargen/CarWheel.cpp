#include "CarModel.h"
#include "Faces.h"

#include <cmath>

using carmesh::polygon;

namespace {

constexpr int kSegments = 24;
constexpr int kSpokes = 6;  // kSegments is a multiple of this

// A point at distance r from the axle (x) at angle a.
Vec3 around(float x, float r, float a) { return {x, r * std::cos(a), r * std::sin(a)}; }

float angle(int i) { return 6.28318530718f * static_cast<float>(i) / kSegments; }

// A band between two circles (x0, r0) and (x1, r1) round the axle. `facingAxle`: the band is seen from the
// axle's side (the inside of the rim's barrel).
void band(MeshPart& p, float x0, float r0, float x1, float r1, bool facingAxle) {
    for (int i = 0; i < kSegments; ++i) {
        const float a = angle(i), b = angle(i + 1);
        const float mid = (a + b) / 2, rm = (r0 + r1) / 2, xm = (x0 + x1) / 2;
        const Vec3 hint = facingAxle ? around(xm, rm * 2 + 1, mid) : Vec3{xm * 0.5f, 0, 0};
        polygon(p, {around(x0, r0, a), around(x0, r0, b), around(x1, r1, b), around(x1, r1, a)}, hint);
    }
}

// A flat ring on the plane x, seen from the side `outward` (+1 or -1), segments picked by `keep`.
template <class Keep>
void ring(MeshPart& p, float x, float r0, float r1, float outward, Keep keep) {
    for (int i = 0; i < kSegments; ++i) {
        if (!keep(i)) continue;
        const float a = angle(i), b = angle(i + 1);
        polygon(p, {around(x, r0, a), around(x, r0, b), around(x, r1, b), around(x, r1, a)},
                {x - outward, 0, 0});
    }
}

}  // namespace

void buildWheel(const CarDesign& s, MeshBuilder& m) {
    const float r = s.wheelRadius, hw = s.tyreWidth / 2;
    const float shoulder = 0.03f;
    const float rim = r * 0.64f;
    MeshPart& tyre = m.part("Tyre");
    band(tyre, -hw + shoulder, r, hw - shoulder, r, false);
    const float faceX = hw - 0.03f;
    const char* metal = s.steelRims ? "RimSteel" : "Rim";
    for (float side : {-1.0f, 1.0f}) {
        band(tyre, side * (hw - shoulder), r, side * hw, r - shoulder, false);
        ring(tyre, side * hw, rim, r - shoulder, side, [](int) { return true; });
        band(m.part(metal), side * hw, rim, side * faceX, rim * 0.96f, true);
        const float x = side * faceX;
        auto all = [](int) { return true; };
        ring(m.part("Hub"), x, 0.0f, rim * 0.22f, side, all);
        ring(m.part(metal), x, rim * 0.22f, rim * 0.42f, side, all);
        // Openings between the spokes show the dark brake behind them.
        const int step = kSegments / kSpokes;
        auto opening = [&](int i) { return i % step != 0; };
        ring(tyre, x, rim * 0.42f, rim * (s.steelRims ? 0.6f : 0.84f), side, opening);
        ring(m.part(metal), x, rim * 0.42f, rim * (s.steelRims ? 0.6f : 0.84f), side,
             [&](int i) { return !opening(i); });
        ring(m.part(metal), x, rim * (s.steelRims ? 0.6f : 0.84f), rim * 0.96f, side, all);
    }
}
