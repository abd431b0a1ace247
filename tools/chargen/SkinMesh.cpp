/*
 * Builds skinned, coloured body parts as rings of vertices and appends them to shared vertex and
 * index arrays. sweep turns sections into rings with optional rounded caps, and ellipsoid makes
 * latitude rings; both run the hook on each vertex and then hand the result to addRings. addRings
 * stitches the triangles and derives normals from the final positions, so a hook that moves
 * vertices still gets matching shading. Position, normal, colour and influence arrays grow in
 * step, one entry per vertex.
 */
#include "SkinMesh.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

// Eases from 0 to 1 with flat slopes at both ends: smooth01(0, 1, 0.25) is about 0.156. The edges
// must differ, since their difference is the divisor.
float smooth01(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Influence Influence::one(int j) {
    Influence i;
    i.joint = {j, 0, 0, 0};
    i.weight = {1, 0, 0, 0};
    return i;
}

Influence Influence::mix(int a, int b, float t) { return one(a).with(b, t); }

// Scales the old weights by 1 - share, then adds share to j's slot. For example mix(2, 5, 0.25)
// holds 0.75 and 0.25, and with(5, 0.5) on that gives 0.375 and 0.625.
Influence Influence::with(int j, float share) const {
    share = std::clamp(share, 0.0f, 1.0f);
    Influence out = *this;
    for (int k = 0; k < 4; ++k) out.weight[k] *= 1 - share;
    int slot = -1;
    // Tests the weight from before scaling: unused slots also name joint 0, so a joint match alone
    // proves nothing, and a share of 1 has already zeroed the scaled weights.
    for (int k = 0; k < 4 && slot < 0; ++k)
        if (out.joint[k] == j && weight[k] > 0) slot = k;
    for (int k = 0; k < 4 && slot < 0; ++k)
        if (out.weight[k] <= 0) slot = k;
    if (slot < 0) {  // all four taken: the smallest gives way
        slot = 3;
        for (int k = 0; k < 4; ++k)
            if (out.weight[k] < out.weight[slot]) slot = k;
        out.weight[slot] = 0;
    }
    if (out.weight[slot] <= 0) out.joint[slot] = j;
    out.weight[slot] += share;
    // Only dropping an influence loses real weight. Four weights of 0.25 with a share of 0.2
    // become 0.2 each; one is replaced by the newcomer, the sum is 0.8, and dividing restores 0.25
    // each.
    float sum = 0;
    for (int k = 0; k < 4; ++k) sum += out.weight[k];
    out.weight /= sum;
    for (int k = 0; k < 4; ++k)
        if (out.weight[k] <= 0) out.joint[k] = 0;
    return out;
}

namespace {

// Removes the part of v along axis, which must be unit length. The fixed fallback avoids
// normalising a near-zero vector when the two are parallel.
Vec3 squareTo(const Vec3& v, const Vec3& axis) {
    const Vec3 s = v - axis * glm::dot(v, axis);
    return glm::length(s) > 1e-6f ? glm::normalize(s) : Vec3(1, 0, 0);
}

// Radius factor of a superellipse of `power` in direction angle a (1 for an ellipse).
float superellipse(float c, float s, float power) {
    // Skips the powers for a plain ellipse. Power 4 at 45 degrees gives about 1.19, pushing the
    // corner out, while on the axes the factor stays 1, so rx and rz remain the true half widths.
    if (power == 2.0f) return 1.0f;
    return std::pow(std::pow(std::abs(c), power) + std::pow(std::abs(s), power), -1.0f / power);
}

}  // namespace

void SkinMesh::addRings(const std::vector<SweepVertex>& rings, int ringCount, int segments,
                        const SweepVertex* startPole, const SweepVertex* endPole, bool inward) {
    // Indices are offset by the vertices already present, so parts can be appended one after
    // another.
    const auto base = static_cast<std::uint32_t>(positions.size());
    auto push = [&](const SweepVertex& v) {
        positions.push_back(v.position);
        colors.push_back(v.color);
        influences.push_back(v.influence);
        normals.push_back(Vec3(0));
    };
    for (const SweepVertex& v : rings) push(v);
    const auto n = static_cast<std::uint32_t>(segments);
    const std::size_t first = indices.size();
    for (int i = 0; i + 1 < ringCount; ++i)
        for (std::uint32_t j = 0; j < n; ++j) {
            // The modulo joins the last segment to the first without a duplicate seam vertex.
            // Corner order a, c, b faces outward as long as rings advance along the axis and
            // vertices turn from side towards side x axis, as both callers arrange.
            const std::uint32_t a = base + i * n + j, b = base + i * n + (j + 1) % n;
            const std::uint32_t c = a + n, d = b + n;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    if (startPole) {
        const auto pole = static_cast<std::uint32_t>(positions.size());
        push(*startPole);
        for (std::uint32_t j = 0; j < n; ++j)
            indices.insert(indices.end(), {pole, base + j, base + (j + 1) % n});
    }
    if (endPole) {
        const auto pole = static_cast<std::uint32_t>(positions.size());
        push(*endPole);
        const std::uint32_t last = base + (ringCount - 1) * n;
        for (std::uint32_t j = 0; j < n; ++j)
            indices.insert(indices.end(), {pole, last + (j + 1) % n, last + j});
    }
    // Flipping has to come before the normals are summed, so that they turn inward too.
    if (inward)
        for (std::size_t t = first; t < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
    // Only triangles added by this call are summed, so the finished normals of earlier parts stay
    // untouched.
    for (std::size_t t = first; t < indices.size(); t += 3) {
        const Vec3 &p0 = positions[indices[t]], &p1 = positions[indices[t + 1]],
                   &p2 = positions[indices[t + 2]];
        const Vec3 face = glm::cross(p1 - p0, p2 - p0);  // area-weighted
        for (int k = 0; k < 3; ++k) normals[indices[t + k]] += face;
    }
    for (std::size_t v = base; v < positions.size(); ++v) {
        const float len = glm::length(normals[v]);
        normals[v] = len > 1e-12f ? normals[v] / len : Vec3(0, 1, 0);
    }
}

void SkinMesh::sweep(const std::vector<Section>& in, const SweepStyle& style) {
    if (in.size() < 2) return;
    // The cap rings are sections of their own, shrinking like a quarter circle.
    std::vector<Section> s;
    // Direction between the neighbouring centres, one-sided at the ends. Those centres must
    // differ, or a zero vector is normalised.
    auto axisAt = [&](std::size_t i) {
        const Vec3 d = in[std::min(i + 1, in.size() - 1)].centre - in[i > 0 ? i - 1 : 0].centre;
        return glm::normalize(d);
    };
    constexpr int kCapRings = 3;
    auto capRings = [&](const Section& end, const Vec3& outward, bool reverse) {
        const float depth = std::min(end.rx, end.rz) * style.capLength;
        std::vector<Section> rings;
        for (int k = 1; k <= kCapRings; ++k) {
            // Rings sit at 22.5, 45 and 67.5 degrees; the middle one lies at 0.71 of the depth
            // with 0.71 of the radius. The pole closes the cap at 90 degrees.
            const float a = k * 1.5707963f / (kCapRings + 1);
            Section r = end;
            r.centre = end.centre + outward * (std::sin(a) * depth);
            r.rx = end.rx * std::cos(a);
            r.rz = end.rz * std::cos(a);
            rings.push_back(r);
        }
        // Start rings are made from the body outwards, but the sweep must run from the pole
        // inwards.
        if (reverse) std::reverse(rings.begin(), rings.end());
        return std::make_pair(rings, end.centre + outward * depth);
    };
    Vec3 startPole{0}, endPole{0};
    if (style.capStart) {
        auto [rings, pole] = capRings(in.front(), -axisAt(0), true);
        s.insert(s.end(), rings.begin(), rings.end());
        startPole = pole;
    }
    const std::size_t firstInner = s.size();
    s.insert(s.end(), in.begin(), in.end());
    if (style.capEnd) {
        auto [rings, pole] = capRings(in.back(), axisAt(in.size() - 1), false);
        s.insert(s.end(), rings.begin(), rings.end());
        endPole = pole;
    }
    std::vector<SweepVertex> verts;
    const int n = style.segments;
    const float total = static_cast<float>(s.size() - 1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Cap rings borrow the axis of the end section they belong to: with a start cap, rings 0
        // to 3 all map to section 0.
        const std::size_t inner =
            std::clamp<std::size_t>(i, firstInner, firstInner + in.size() - 1) - firstInner;
        const Vec3 axis = axisAt(inner);
        const Vec3 side = squareTo(style.side, axis);
        const Vec3 front = glm::cross(side, axis);
        for (int j = 0; j < n; ++j) {
            const float a = 6.2831853f * j / n;
            const float c = std::cos(a), sn = std::sin(a), k = superellipse(c, sn, style.power);
            SweepVertex v;
            v.radial = glm::normalize(side * c + front * sn);
            v.position = s[i].centre + side * (c * s[i].rx * k) + front * (sn * s[i].rz * k);
            v.color = s[i].color;
            v.influence = s[i].influence;
            // Counts rings, caps included, not distance, so unevenly spaced sections give uneven
            // steps.
            v.along = i / total;
            if (style.hook) style.hook(v);
            verts.push_back(v);
        }
    }
    SweepVertex a, b;
    a.position = startPole;
    a.radial = -axisAt(0);
    a.color = in.front().color;
    a.influence = in.front().influence;
    a.along = 0;
    b.position = endPole;
    b.radial = axisAt(in.size() - 1);
    b.color = in.back().color;
    b.influence = in.back().influence;
    b.along = 1;
    // Poles pass through the hook as well, but only for caps that exist; an uncapped end stays
    // open.
    if (style.hook) {
        if (style.capStart) style.hook(a);
        if (style.capEnd) style.hook(b);
    }
    addRings(verts, static_cast<int>(s.size()), n, style.capStart ? &a : nullptr, style.capEnd ? &b : nullptr,
             style.inward);
}

void SkinMesh::ellipsoid(const Vec3& centre, const Vec3& axis, const Vec3& sideDir, const Vec3& radii,
                         Color color, const Influence& influence, int rings, int segments,
                         const VertexHook& hook) {
    const Vec3 up = glm::normalize(axis);
    const Vec3 side = squareTo(sideDir, up);
    const Vec3 front = glm::cross(side, up);
    std::vector<SweepVertex> verts;
    auto make = [&](const Vec3& unit) {  // unit: direction on the unit sphere in (side, up, front)
        SweepVertex v;
        v.position =
            centre + side * (unit.x * radii.x) + up * (unit.y * radii.y) + front * (unit.z * radii.z);
        v.radial = glm::normalize(side * unit.x + up * unit.y + front * unit.z);
        v.color = color;
        v.influence = influence;
        v.along = 0.5f * (unit.y + 1);
        if (hook) hook(v);
        return v;
    };
    // The two poles are left out because a ring there would shrink to a point; they are added as
    // single vertices below. With rings = 4 the latitudes are -45, 0 and 45 degrees. rings must be
    // at least 2.
    for (int i = 1; i < rings; ++i) {
        const float phi = -1.5707963f + 3.1415927f * i / rings;
        for (int j = 0; j < segments; ++j) {
            const float a = 6.2831853f * j / segments;
            verts.push_back(make({std::cos(phi) * std::cos(a), std::sin(phi), std::cos(phi) * std::sin(a)}));
        }
    }
    const SweepVertex bottom = make({0, -1, 0}), top = make({0, 1, 0});
    addRings(verts, rings - 1, segments, &bottom, &top);
}
