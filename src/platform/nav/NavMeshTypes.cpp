/*
 * Splits quads into triangles for the bake source and measures a route by adding up its
 * corner-to-corner distances.
 */
#include "platform/nav/NavMeshTypes.h"

void NavSource::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, std::uint8_t area) {
    // Must be read before the insert: with 8 vertices already present the new triangles are 8, 9,
    // 10 and 8, 10, 11.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    areas.insert(areas.end(), {area, area});
}

float NavPath::length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) sum += glm::distance(corners[i - 1], corners[i]);
    return sum;
}
