#pragma once

#include "HumanSkeleton.h"

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Which joints move a vertex and how much (up to four, weights summing to 1).
struct Influence {
    std::array<int, 4> joint{0, 0, 0, 0};
    Vec4 weight{1, 0, 0, 0};
    static Influence one(int j);
    // `a` fading into `b` as t goes 0..1.
    static Influence mix(int a, int b, float t);
    // This influence with `share` of it handed to joint `j`.
    Influence with(int j, float share) const;
};

// One ring of a swept body part: its centre, half widths across (rx) and front-to-back (rz), colour
// and joints.
struct Section {
    Vec3 centre{0};
    float rx = 0.05f, rz = 0.05f;
    Color color = Color::white();
    Influence influence = Influence::one(0);
};

// A vertex as a part builds it, for the per-vertex hook to recolour, reweight or move.
struct SweepVertex {
    Vec3 position{0};
    Vec3 radial{0};  // unit direction from the ring's centre
    Color color;
    Influence influence;
    float along = 0;  // 0 at the first ring, 1 at the last
};
using VertexHook = std::function<void(SweepVertex&)>;

struct SweepStyle {
    Vec3 side{1, 0, 0};  // the direction rx is measured along (made square to the part's axis)
    int segments = 16;
    float power = 2;       // cross-section superellipse power: 2 ellipse, higher is boxier
    bool capStart = true;  // round the ends off like a capsule
    bool capEnd = true;
    float capLength = 1;  // cap depth as a share of the end ring's smaller radius
    bool inward = false;  // faces look into the tube (the inside of a hem)
    VertexHook hook;
};

// Smooth-shaded, vertex-coloured, skinned triangles built in the standing reference pose.
class SkinMesh {
public:
    // A tube through the sections in order (at least two).
    void sweep(const std::vector<Section>& sections, const SweepStyle& style);
    // An ellipsoid around `centre` with half axes along `axis` (ry), `side` (rx) and their cross (rz).
    void ellipsoid(const Vec3& centre, const Vec3& axis, const Vec3& side, const Vec3& radii, Color color,
                   const Influence& influence, int rings, int segments, const VertexHook& hook = {});

    std::vector<Vec3> positions, normals;
    std::vector<Color> colors;
    std::vector<Influence> influences;
    std::vector<std::uint32_t> indices;

private:
    void addRings(const std::vector<SweepVertex>& rings, int ringCount, int segments,
                  const SweepVertex* startPole, const SweepVertex* endPole, bool inward = false);
};

float smooth01(float edge0, float edge1, float x);
