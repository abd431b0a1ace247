#pragma once

#include "platform/core/Math.h"
#include "platform/render/Bounds.h"

#include <array>
#include <cmath>

// A plane n·p + distance = 0; points with n·p + distance >= 0 are on its inner side.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    float signedDistance(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

// The six planes of a camera's view volume (left, right, bottom, top, near, far), normals inward.
struct Frustum {
    std::array<Plane, 6> planes;

    // From a projection × view matrix (clip space -w..w on every axis).
    static Frustum fromMatrix(const Mat4& viewProjection);
    // True when the box is at least partly inside (conservative: a box near a corner may pass).
    // Inline: culling calls it for every moving renderer.
    bool intersects(const Bounds& box) const {
        for (const Plane& p : planes) {
            const float reach = std::abs(p.normal.x) * box.extents.x + std::abs(p.normal.y) * box.extents.y +
                                std::abs(p.normal.z) * box.extents.z;
            if (p.signedDistance(box.center) + reach < 0) return false;
        }
        return true;
    }
    bool contains(const Vec3& point) const;
};
