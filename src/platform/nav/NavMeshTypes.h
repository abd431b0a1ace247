#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

// Navigation areas are numbered from 1 (0 is "not walkable"); a mask has bit n - 1 set for area n,
// so mask 1 is area 1 alone. Scenes use area 1 for sidewalks and plazas and area 2 for crossings.
using NavAreaMask = std::uint32_t;
constexpr int kMaxNavArea = 16;
constexpr NavAreaMask kAllNavAreas = 0xffffu;
constexpr NavAreaMask navAreaBit(int area) {
    return area >= 1 && area <= kMaxNavArea ? 1u << (area - 1) : 0u;
}

// How the walking surface is voxelised and turned into polygons. The defaults suit people on
// sidewalks: a 0.15 m kerb is a step they take, a wall is not.
struct NavBakeSettings {
    float cellSize = 0.2f;              // metres, horizontal side of a voxel
    float cellHeight = 0.05f;           // metres, vertical side of a voxel
    float agentRadius = 0.3f;           // metres; the surface keeps this far from its edges
    float agentHeight = 1.8f;           // metres of free space above the surface
    float agentClimb = 0.2f;            // metres: the highest step walked up or down
    float agentMaxSlope = 40.0f;        // degrees
    int minRegionSize = 8;              // cells along a side; smaller islands are dropped
    int mergeRegionSize = 20;           // cells along a side; smaller regions merge with neighbours
    float edgeMaxLength = 12.0f;        // metres; longer outline edges are split
    float edgeMaxError = 1.3f;          // cells the simplified outline may stray from the voxels
    float detailSampleDistance = 6.0f;  // cells between height samples of the detail mesh
    float detailSampleMaxError = 1.0f;  // cells the detail mesh may stray from the voxels in height
    int tileSize = 256;                 // cells along a tile's side

    bool operator==(const NavBakeSettings&) const = default;
};

// The walkable triangles to bake, in world space (metres): three indices per triangle and one
// area (1..kMaxNavArea) per triangle.
struct NavSource {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint8_t> areas;

    std::size_t triangleCount() const { return indices.size() / 3; }
    // Appends a quad (corners in order around it) as two triangles of one area.
    void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, std::uint8_t area);
};

// A point on the walking surface.
struct NavHit {
    Vec3 position{0};    // world, metres
    int area = 0;        // the area of the polygon it lies on
    float distance = 0;  // metres from the point asked about
};

enum class NavPathStatus {
    Complete,  // the path reaches the destination
    Partial,   // the destination cannot be reached; the path ends on the reachable polygon nearest it
    Invalid,   // no path: a start or end is off the surface
};

// A walking route: the corners of the straight path from start to end (both included).
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // world, metres
    float length() const;
};

// The walking surface as triangles: three indices per triangle, one area per triangle.
struct NavTriangulation {
    std::vector<Vec3> vertices;  // world, metres
    std::vector<std::uint32_t> indices;
    std::vector<int> areas;
};
