/*
 * Takes six inward-facing planes out of a view-projection matrix and tests points against them; a
 * point exactly on a plane counts as inside.
 */
#include "platform/render/Frustum.h"

Frustum Frustum::fromMatrix(const Mat4& m) {
    // Rows of the matrix combined as in Gribb and Hartmann.
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        const float len = glm::length(n);
        // Dividing by the normal's length makes signedDistance a true distance; a zero normal
        // gives a plane that rejects nothing.
        f.planes[i] = len > 0 ? Plane{n / len, raw[i].w / len} : Plane{Vec3(0, 0, 0), 0};
    }
    return f;
}

bool Frustum::contains(const Vec3& point) const {
    for (const Plane& p : planes)
        if (p.signedDistance(point) < 0) return false;
    return true;
}
