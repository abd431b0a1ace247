#include "Roads.h"

#include "CityLayout.h"

#include <algorithm>
#include <cmath>

namespace {

using layout::halfWidth;
using layout::isAvenue;
using layout::kLine;
using layout::kLines;

constexpr float kMarkY = layout::kRoadY + 0.02f;  // just above the asphalt, clear of depth fighting far off
constexpr float kLineWidth = 0.14f;
constexpr float kDash = 3.0f, kDashGap = 6.0f;

int quarterOf(float v) { return v >= 0 ? 1 : 0; }

// A horizontal rectangle given along a road: `along` runs on the road's axis, `across` over it.
void roadRect(MeshPart& p, bool xLine, float line, float along0, float along1, float across0, float across1,
              float y) {
    if (xLine)
        mesh::flat(p, line + std::min(across0, across1), std::min(along0, along1),
                   line + std::max(across0, across1), std::max(along0, along1), y);
    else
        mesh::flat(p, std::min(along0, along1), line + std::min(across0, across1), std::max(along0, along1),
                   line + std::max(across0, across1), y);
}

void paintLine(MeshPart& p, bool xLine, float line, float offset, float from, float to, bool dashed) {
    const float h = kLineWidth * 0.5f;
    if (!dashed) {
        roadRect(p, xLine, line, from, to, offset - h, offset + h, kMarkY);
        return;
    }
    // Dashes centred on the stretch, so both ends look alike.
    const float period = kDash + kDashGap;
    const int n = static_cast<int>((to - from + kDashGap) / period);
    const float start = from + (to - from - (static_cast<float>(n) * period - kDashGap)) * 0.5f;
    for (int k = 0; k < n; ++k) {
        const float a = start + static_cast<float>(k) * period;
        roadRect(p, xLine, line, a, a + kDash, offset - h, offset + h, kMarkY);
    }
}

// The segment of line `line` (an x-line when `xLine`) between crossings `b` and `b + 1` of the other axis.
void segment(RoadDistrict& d, bool xLine, int line, int b) {
    const float c = kLine[line], hw = halfWidth(line);
    const float from = kLine[b] + halfWidth(b), to = kLine[b + 1] - halfWidth(b + 1);
    roadRect(d.road.part("Asphalt"), xLine, c, from, to, -hw, hw, layout::kRoadY);
    const float m0 = kLine[b] + layout::stopLineStart(b) + layout::kStopLineWidth + 0.5f;
    const float m1 = kLine[b + 1] - layout::stopLineStart(b + 1) - layout::kStopLineWidth - 0.5f;
    MeshPart& white = d.markings.part("MarkingWhite");
    paintLine(white, xLine, c, -(hw - 0.4f), m0, m1, false);
    paintLine(white, xLine, c, hw - 0.4f, m0, m1, false);
    if (isAvenue(line)) {
        MeshPart& yellow = d.markings.part("MarkingYellow");
        paintLine(yellow, xLine, c, -0.17f, m0, m1, false);
        paintLine(yellow, xLine, c, 0.17f, m0, m1, false);
        paintLine(white, xLine, c, -3.5f, m0, m1, true);
        paintLine(white, xLine, c, 3.5f, m0, m1, true);
    } else {
        paintLine(white, xLine, c, 0, m0, m1, true);
    }
    // Two manhole covers a segment, in the lanes, where the line's own numbers put them.
    const float length = m1 - m0;
    for (int k = 0; k < 2; ++k) {
        const float along = m0 + length * (k == 0 ? 0.3f : 0.72f);
        const float across = (k == 0 ? -1.0f : 1.0f) * hw * 0.45f;
        roadRect(d.markings.part("Manhole"), xLine, c, along - 0.35f, along + 0.35f, across - 0.35f,
                 across + 0.35f, kMarkY);
    }
}

// Does traffic on arm `dir` (+1: towards larger coordinates) of road `line` come into the junction?
bool arrives(int line, int dir) { return isAvenue(line) || layout::streetDirection(line) == -dir; }

// Zebra and stop line on the arm of road `line` (x-line when `xLine`) leaving junction at `at` on the
// crossed line `crossed`, towards `dir`.
void arm(RoadDistrict& d, MeshBuilder& walkCrossings, bool xLine, int line, int crossed, int dir) {
    const float c = kLine[line], hw = halfWidth(line), at = kLine[crossed];
    const float z0 = at + static_cast<float>(dir) * layout::crossingStart(crossed);
    const float z1 = z0 + static_cast<float>(dir) * layout::kCrossingLength;
    const int stripes = static_cast<int>(2 * hw);
    const float first = -static_cast<float>(stripes) * 0.5f + 0.25f;
    for (int k = 0; k < stripes; ++k) {
        const float a = first + static_cast<float>(k);
        roadRect(d.crossings.part("MarkingWhite"), xLine, c, z0, z1, a, a + 0.5f, kMarkY);
    }
    roadRect(walkCrossings.part("Walk"), xLine, c, z0, z1, -hw, hw, layout::kRoadY);
    if (!arrives(line, dir)) return;
    const float s0 = at + static_cast<float>(dir) * layout::stopLineStart(crossed);
    const float s1 = s0 + static_cast<float>(dir) * layout::kStopLineWidth;
    // On an avenue only the incoming half gets the line. Traffic keeps right, and driving towards -dir
    // the right hand points to -dir across an x-line and to +dir across a z-line.
    float across0 = -hw + 0.3f, across1 = hw - 0.3f;
    if (isAvenue(line)) {
        const float rightSign = xLine ? -static_cast<float>(dir) : static_cast<float>(dir);
        across0 = rightSign > 0 ? 0.3f : -hw + 0.3f;
        across1 = rightSign > 0 ? hw - 0.3f : -0.3f;
    }
    roadRect(d.stopLines.part("MarkingWhite"), xLine, c, s0, s1, across0, across1, kMarkY);
}

}  // namespace

RoadDistrict buildRoadDistrict(int qx, int qz, MeshBuilder& walkCrossings) {
    static const char* const keys[2][2] = {{"roads_sw", "roads_nw"}, {"roads_se", "roads_ne"}};
    static const char* const names[2][2] = {{"Roads-SW", "Roads-NW"}, {"Roads-SE", "Roads-NE"}};
    RoadDistrict d;
    d.key = keys[qx][qz];
    d.name = names[qx][qz];
    for (int line = 0; line < kLines; ++line)
        for (int b = 0; b + 1 < kLines; ++b) {
            const float mid = (kLine[b] + kLine[b + 1]) * 0.5f;
            // x = line runs along z; its district is by x and the segment's middle z.
            if (quarterOf(kLine[line]) == qx && quarterOf(mid) == qz) segment(d, true, line, b);
            if (quarterOf(mid) == qx && quarterOf(kLine[line]) == qz) segment(d, false, line, b);
        }
    for (int a = 0; a < kLines; ++a)
        for (int b = 0; b < kLines; ++b) {
            if (quarterOf(kLine[a]) != qx || quarterOf(kLine[b]) != qz) continue;
            mesh::flat(d.road.part("AsphaltJunction"), kLine[a] - halfWidth(a), kLine[b] - halfWidth(b),
                       kLine[a] + halfWidth(a), kLine[b] + halfWidth(b), layout::kRoadY);
            if (b > 0) arm(d, walkCrossings, true, a, b, -1);
            if (b + 1 < kLines) arm(d, walkCrossings, true, a, b, +1);
            if (a > 0) arm(d, walkCrossings, false, b, a, -1);
            if (a + 1 < kLines) arm(d, walkCrossings, false, b, a, +1);
        }
    return d;
}
