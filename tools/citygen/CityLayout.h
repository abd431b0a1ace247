#pragma once

#include "platform/core/Math.h"

#include <array>
#include <string>

// The street grid every part of the city is placed on (metres, y up, +z north, +x east). Road centre
// lines run at the same seven coordinates along x and z; their crossings are the junctions.
namespace layout {

constexpr int kLines = 7;
constexpr std::array<float, kLines> kLine = {-300, -200, -100, 0, 100, 200, 300};

constexpr float kRoadY = 0;           // road surface
constexpr float kKerbHeight = 0.15f;  // sidewalks, plaza, grass tops
constexpr float kSidewalkWidth = 5;
constexpr float kAvenueHalfWidth = 7;     // two lanes each way
constexpr float kStreetHalfWidth = 4.5f;  // two lanes, one direction
constexpr float kBoundary = 345;          // the wall that closes the city
constexpr float kRing = 300;              // the ring avenues

constexpr float kCrossingGap = 1;     // from the kerb line of the crossed road to the zebra
constexpr float kCrossingLength = 4;  // zebra length along the road
constexpr float kStopLineWidth = 0.4f;
constexpr float kJunctionWaypointOffset = 10;  // first waypoint from the crossing point
constexpr float kMaxWaypointSpacing = 13;      // aimed at; always within 10..15

// Road line index 0..6; true for the two-way avenues (the ring and the middle cross).
inline bool isAvenue(int line) { return line == 0 || line == 3 || line == 6; }
inline float halfWidth(int line) { return isAvenue(line) ? kAvenueHalfWidth : kStreetHalfWidth; }

// Driving direction of the one-way street on line 1, 2, 4 or 5 (of either axis) as a sign along the
// road: +1 drives towards larger coordinates. An x-line (x = const) runs along z, a z-line along x.
int streetDirection(int line);

// Distance from a junction centre to the near edge of a zebra on the arm along the other road.
inline float crossingStart(int crossedLine) { return halfWidth(crossedLine) + kCrossingGap; }
// Distance from a junction centre to the stop line's near edge on an arm.
inline float stopLineStart(int crossedLine) { return crossingStart(crossedLine) + kCrossingLength + 0.5f; }

enum class BlockKind { Buildings, Plaza, Park };
BlockKind blockKind(int i, int j);

// The block (i, j) from kerb to kerb: x from X[i] to X[i+1] and z from Z[j] to Z[j+1], less the roads.
struct Rect {
    float x0, z0, x1, z1;
    float width() const { return x1 - x0; }
    float depth() const { return z1 - z0; }
    Vec3 centre(float y = 0) const { return {(x0 + x1) * 0.5f, y, (z0 + z1) * 0.5f}; }
    Rect inset(float d) const { return {x0 + d, z0 + d, x1 - d, z1 - d}; }
};
Rect blockKerbs(int i, int j);

// A junction's ids and names as the road network stores them.
std::string junctionId(int a, int b);

}  // namespace layout
