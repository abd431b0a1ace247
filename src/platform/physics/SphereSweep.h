#pragma once

// Bullet types: included only by the physics sources.
#include <LinearMath/btVector3.h>

// The earliest contact of a sphere of radius r moving from `origin` along the unit `direction` for up
// to maxDistance metres with the triangle (a, b, c), either side. On a hit, distance is how far the
// sphere moved (0 when it starts touching), normal points from the triangle to the sphere's centre
// and point is where they touch.
struct SphereTriangleHit {
    float distance = 0;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};
};
bool sweepSphereTriangle(const btVector3& origin, const btVector3& direction, float maxDistance, float r,
                         const btVector3& a, const btVector3& b, const btVector3& c, SphereTriangleHit& hit);
