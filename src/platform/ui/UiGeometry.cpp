#include "platform/ui/UiGeometry.h"

std::uint32_t UiGeometry::begin(const UiImage* image, std::size_t /*vertices*/) {
    if (list_.batches.empty() || list_.batches.back().image != image) {
        UiBatch batch;
        batch.image = image;
        batch.firstIndex = static_cast<std::uint32_t>(list_.indices.size());
        list_.batches.push_back(batch);
    }
    return static_cast<std::uint32_t>(list_.vertices.size());
}

void UiGeometry::addFan(const UiImage* image, const Vec2* points, const Vec2* uvs, std::size_t count,
                        const Color& color) {
    if (count < 3 || color.a <= 0) return;
    const std::uint32_t base = begin(image, count);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 s = toScreen_ * glm::vec3(points[i], 1.0f);
        list_.vertices.push_back(UiVertex{Vec2(s.x, screenHeight_ - s.y), uvs[i], color});
    }
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        list_.indices.push_back(base);
        list_.indices.push_back(base + i);
        list_.indices.push_back(base + i + 1);
    }
    list_.batches.back().indexCount =
        static_cast<std::uint32_t>(list_.indices.size()) - list_.batches.back().firstIndex;
}

void UiGeometry::addQuad(const UiImage* image, const UiRect& r, Vec2 uvMin, Vec2 uvMax, const Color& color) {
    const Vec2 p[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
    // v runs down the image while y runs up the widget.
    const Vec2 uv[4] = {{uvMin.x, uvMax.y}, uvMin, {uvMax.x, uvMin.y}, uvMax};
    addFan(image, p, uv, 4, color);
}

void UiGeometry::addFrame(const UiRect& r, float t, const Color& color) {
    const Vec2 z{0, 0};
    addQuad(nullptr, {r.min, {r.size.x, t}}, z, z, color);
    addQuad(nullptr, {{r.min.x, r.max().y - t}, {r.size.x, t}}, z, z, color);
    addQuad(nullptr, {{r.min.x, r.min.y + t}, {t, r.size.y - 2 * t}}, z, z, color);
    addQuad(nullptr, {{r.max().x - t, r.min.y + t}, {t, r.size.y - 2 * t}}, z, z, color);
}
