/*
 * Rasterises the triangles of a UI draw list into a float colour buffer that starts as solid
 * background. Drawing walks batches in list order and blends each covered pixel over what is
 * already there, so later triangles land on top and repeated draws accumulate. The texel lookup
 * supplies the source colour, which is tinted by the triangle's first vertex. Reading a pixel,
 * measuring coverage and writing the PNG all look at that same buffer, with coverage comparing it
 * against the stored background.
 */
#include "support/UiRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

UiRaster::UiRaster(int width, int height, Color background)
    : width_(width),
      height_(height),
      background_(background),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background) {}

namespace {

Color sample(const UiImage* image, Vec2 uv) {
    // Without a usable image the texel is opaque white, so the vertex colour passes through the
    // multiplication unchanged.
    if (!image || image->width <= 0 || image->height <= 0) return Color::white();
    // The clamp keeps the far edge in range: with a width of 4, u = 0.5 gives texel 2, while u = 1
    // gives 4 and is pulled back to 3.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(image->width)), 0, image->width - 1);
    const int y =
        std::clamp(static_cast<int>(uv.y * static_cast<float>(image->height)), 0, image->height - 1);
    const std::size_t i =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) + static_cast<std::size_t>(x);
    // Alpha8 holds one byte per texel, used as opacity over white so that the vertex colour
    // decides the hue; otherwise a texel takes four bytes.
    if (image->format == UiImage::Format::Alpha8)
        return {1, 1, 1, static_cast<float>(image->pixels[i]) / 255.0f};
    const std::uint8_t* p = &image->pixels[i * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace

void UiRaster::draw(const UiDrawList& list) {
    for (const UiBatch& batch : list.batches) {
        for (std::uint32_t k = batch.firstIndex; k + 2 < batch.firstIndex + batch.indexCount; k += 3) {
            const UiVertex& a = list.vertices[list.indices[k]];
            const UiVertex& b = list.vertices[list.indices[k + 1]];
            const UiVertex& c = list.vertices[list.indices[k + 2]];
            // Twice the signed area of the triangle; its sign follows the winding.
            const float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                               (c.position.x - a.position.x) * (b.position.y - a.position.y);
            // The weights below divide by the area, so slivers are dropped before they can produce
            // infinities.
            if (std::fabs(area) < 1e-8f) continue;
            const int x0 = std::max(
                0, static_cast<int>(std::floor(std::min({a.position.x, b.position.x, c.position.x}))));
            const int x1 =
                std::min(width_ - 1,
                         static_cast<int>(std::ceil(std::max({a.position.x, b.position.x, c.position.x}))));
            const int y0 = std::max(
                0, static_cast<int>(std::floor(std::min({a.position.y, b.position.y, c.position.y}))));
            const int y1 =
                std::min(height_ - 1,
                         static_cast<int>(std::ceil(std::max({a.position.y, b.position.y, c.position.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Coverage is tested at the pixel's centre, hence the half.
                    const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                    // Each weight is a sub-triangle's signed area over the whole one. Both change
                    // sign with the winding, so inside points get positive weights whichever way
                    // the triangle is wound.
                    const float w0 = ((b.position.x - p.x) * (c.position.y - p.y) -
                                      (c.position.x - p.x) * (b.position.y - p.y)) /
                                     area;
                    const float w1 = ((c.position.x - p.x) * (a.position.y - p.y) -
                                      (a.position.x - p.x) * (c.position.y - p.y)) /
                                     area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const Vec2 uv = a.uv * w0 + b.uv * w1 + c.uv * w2;
                    const Color t = sample(batch.image, uv);
                    const Color& v = a.color;
                    const float alpha = t.a * v.a;
                    Color& d = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(x)];
                    // Source-over blending: white at alpha 0.25 over a channel of 0.2 gives 0.2 *
                    // 0.75 + 0.25 = 0.4. The stored alpha is left as the background set it.
                    d.r = d.r * (1 - alpha) + t.r * v.r * alpha;
                    d.g = d.g * (1 - alpha) + t.g * v.g * alpha;
                    d.b = d.b * (1 - alpha) + t.b * v.b * alpha;
                }
        }
    }
}

Color UiRaster::at(int x, int y) const {
    // The index is not range-checked, so the caller must keep x and y inside the raster.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

float UiRaster::coverage(int x0, int y0, int x1, int y1, float threshold) const {
    int changed = 0, total = 0;
    // The rectangle is half-open and clipped to the raster: x from 2 to 5 counts columns 2, 3 and
    // 4.
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) {
            const Color c = at(x, y);
            // The three channel differences are summed, so a shift of 0.05 in each makes 0.15 and
            // passes a threshold of 0.1.
            const float d = std::fabs(c.r - background_.r) + std::fabs(c.g - background_.g) +
                            std::fabs(c.b - background_.b);
            changed += d > threshold ? 1 : 0;
            ++total;
        }
    // A rectangle that is empty or wholly outside reports 0 rather than dividing by zero.
    return total ? static_cast<float>(changed) / static_cast<float>(total) : 0;
}

bool UiRaster::writePng(const std::string& file) const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    // Three bytes per pixel without alpha, matching the component count and row stride passed
    // below.
    for (const Color& c : pixels_)
        for (float v : {c.r, c.g, c.b})
            rgb.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)));
    return stbi_write_png(file.c_str(), width_, height_, 3, rgb.data(), width_ * 3) != 0;
}
