/*
 * Turns shapes in widget space into vertices, indices and batches of a draw list. Quads, frames
 * and nine-slices all end in addFan(), which transforms the points, flips y and extends the
 * current batch. Batches follow the order of the calls, so images drawn as A, B, A take three
 * batches: merging them would change what covers what.
 */
#include "platform/ui/UiGeometry.h"

#include <algorithm>

// Returns the index that the next vertex will get, so it must be called before the shape's
// vertices are appended.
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
    // Leaving before begin() keeps an invisible shape from opening an empty batch.
    if (count < 3 || color.a <= 0) return;
    const std::uint32_t base = begin(image, count);
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 s = toScreen_ * glm::vec3(points[i], 1.0f);
        list_.vertices.push_back(UiVertex{Vec2(s.x, screenHeight_ - s.y), uvs[i], color});
    }
    // Four points give the triangles 0, 1, 2 and 0, 2, 3.
    for (std::uint32_t i = 1; i + 1 < count; ++i) {
        list_.indices.push_back(base);
        list_.indices.push_back(base + i);
        list_.indices.push_back(base + i + 1);
    }
    // This holds because the current batch is the last one and its indices run to the end of the
    // list.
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
    // The side strips stop short of the top and bottom ones, so a translucent colour is not laid
    // twice at the corners.
    addQuad(nullptr, {{r.min.x, r.min.y + t}, {t, r.size.y - 2 * t}}, z, z, color);
    addQuad(nullptr, {{r.max().x - t, r.min.y + t}, {t, r.size.y - 2 * t}}, z, z, color);
}

NineSlice nineSlice(const UiRect& r, Vec4 border) {
    border = glm::max(border, Vec4(0));
    // Borders of 30 in a rectangle 100 by 40 need 60 in height, so the factor is 40 / 60 and all
    // four shrink to 20.
    float fit = 1;
    if (border.x + border.z > r.size.x) fit = std::min(fit, r.size.x / (border.x + border.z));
    if (border.y + border.w > r.size.y) fit = std::min(fit, r.size.y / (border.y + border.w));
    border *= std::max(fit, 0.0f);
    const Vec2 lo = r.min, hi = r.max();
    return {{lo.x, lo.x + border.x, hi.x - border.z, hi.x}, {lo.y, lo.y + border.y, hi.y - border.w, hi.y}};
}

void UiGeometry::addSliced(const UiImage& image, const UiRect& r, Vec4 imageBorder, Vec4 border,
                           const Color& color) {
    const NineSlice s = nineSlice(r, border);
    const float w = static_cast<float>(std::max(image.width, 1)),
                h = static_cast<float>(std::max(image.height, 1));
    // u across, v down the image; y runs up the widget, so the bottom row of cells is the image's last.
    const float u[4] = {0, imageBorder.x / w, 1 - imageBorder.z / w, 1};
    const float v[4] = {1, 1 - imageBorder.y / h, imageBorder.w / h, 0};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const UiRect cell{{s.x[col], s.y[row]}, {s.x[col + 1] - s.x[col], s.y[row + 1] - s.y[row]}};
            // Borders that meet leave a middle row or column of no size, as in a pill.
            if (cell.size.x <= 0 || cell.size.y <= 0) continue;
            addQuad(&image, cell, {u[col], v[row + 1]}, {u[col + 1], v[row]}, color);
        }
}
