/*
 * Finds how far a sphere can travel in a straight line before it first touches a triangle, from
 * either side. It tries contact at the start, then the face, then edges and corners, and the
 * earliest distance goes through one closing step that derives point and normal. The direction d
 * must have unit length, as the quadratics rely on it.
 */
#include "platform/physics/SphereSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

btVector3 closestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const float len2 = ab.length2();
    // A segment of zero length falls back to its start point.
    const float t = len2 > 0 ? std::clamp((p - a).dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// Needs a, b, c counter-clockwise about n. The slightly negative limit lets points on an edge
// count as inside.
bool insideTriangle(const btVector3& q, const btVector3& a, const btVector3& b, const btVector3& c,
                    const btVector3& n) {
    const float eps = -1e-6f;
    return (b - a).cross(q - a).dot(n) >= eps && (c - b).cross(q - b).dot(n) >= eps &&
           (a - c).cross(q - c).dot(n) >= eps;
}

btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c,
                            const btVector3& n) {
    const btVector3 onPlane = p - n * n.dot(p - a);
    if (insideTriangle(onPlane, a, b, c, n)) return onPlane;
    btVector3 best = closestOnSegment(p, a, b);
    for (const btVector3& q : {closestOnSegment(p, b, c), closestOnSegment(p, c, a)})
        if ((q - p).length2() < (best - p).length2()) best = q;
    return best;
}

}  // namespace

bool sweepSphereTriangle(const btVector3& o, const btVector3& d, float maxDistance, float r,
                         const btVector3& a, const btVector3& b, const btVector3& c, SphereTriangleHit& hit) {
    btVector3 n = (b - a).cross(c - a);
    // Slivers with almost no area have no usable normal and never report a hit.
    if (n.length2() < 1e-12f) return false;
    n.normalize();
    float s0 = n.dot(o - a);
    if (s0 < 0) {
        n = -n;
        s0 = -s0;
    }
    // Counter-clockwise seen from the sphere's side for the inside test.
    const bool flipped = (b - a).cross(c - a).dot(n) < 0;
    const btVector3& b2 = flipped ? c : b;
    const btVector3& c2 = flipped ? b : c;

    auto finish = [&](float t) {
        const btVector3 centre = o + d * t;
        const btVector3 q = closestOnTriangle(centre, a, b2, c2, n);
        btVector3 normal = centre - q;
        hit.distance = t;
        // When the sphere's centre lies on the triangle there is no direction to it, so the face
        // normal is used.
        hit.normal = normal.length2() > 1e-12f ? normal.normalized() : n;
        hit.point = q;
        return true;
    };
    // Already touching at the start.
    if (s0 <= r && (closestOnTriangle(o, a, b2, c2, n) - o).length2() <= r * r) return finish(0);

    // The face: the first plane contact counts when it lands inside the triangle; then it is the first.
    const float dn = n.dot(d);
    if (dn < 0) {
        // Starting 5 above the plane with radius 1 and moving straight down gives (5 - 1) / 1 = 4.
        const float t = (s0 - r) / -dn;
        if (t > maxDistance) return false;
        if (insideTriangle(o + d * t - n * r, a, b2, c2, n)) return finish(std::max(t, 0.0f));
    }
    // Otherwise an edge (a cylinder around it) or a corner (a sphere) is met first.
    float best = std::numeric_limits<float>::max();
    const btVector3* corners[3] = {&a, &b2, &c2};
    for (int i = 0; i < 3; ++i) {
        const btVector3& p = *corners[i];
        const btVector3& q = *corners[(i + 1) % 3];
        const btVector3 e = q - p;
        const btVector3 m = o - p;
        const float ee = e.dot(e), ed = e.dot(d), em = e.dot(m);
        // Coefficients for the centre being r away from the edge's line, scaled by ee. For an edge
        // of length 2, radius 1 and a centre 5 away heading straight at its middle: qa 4, qb -20,
        // qc 96, so t = (20 - 4) / 4 = 4.
        const float qa = ee - ed * ed;
        const float qb = ee * m.dot(d) - em * ed;
        const float qc = ee * (m.dot(m) - r * r) - em * em;
        // Travel along the edge makes qa vanish; the corner tests cover that case.
        if (qa > 1e-9f) {
            const float disc = qb * qb - qa * qc;
            if (disc >= 0) {
                const float t = (-qb - std::sqrt(disc)) / qa;
                // Position along the edge, 0 at p and 1 at q; contacts with the line beyond its
                // ends are left to the corners.
                const float u = (em + t * ed) / ee;
                if (t >= 0 && t <= maxDistance && u >= 0 && u <= 1) best = std::min(best, t);
            }
        }
        const float vb = m.dot(d);
        const float vc = m.dot(m) - r * r;
        const float vdisc = vb * vb - vc;
        if (vdisc >= 0) {
            // The smaller root is the moment of entry.
            const float t = -vb - std::sqrt(vdisc);
            if (t >= 0 && t <= maxDistance) best = std::min(best, t);
        }
    }
    // Also true when nothing was met, as best still holds the largest float; hit is then left
    // untouched.
    if (best > maxDistance) return false;
    return finish(best);
}
