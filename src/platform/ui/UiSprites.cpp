/*
 * Turns sprite names into shared pixel images, kept in a map by name. A lookup tries the map, then
 * loads: "builtin:" names are drawn from signed distance functions, other names are read as PNG
 * files under the root folder. A failed load returns null, and the shared placeholder is stored
 * under that name instead, so a bad name is reported once and not tried again.
 */
#include "platform/ui/UiSprites.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <functional>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// An RGBA image whose alpha is a shape's coverage: `inside` gives a signed distance (pixels,
// negative inside) for each pixel centre in -1..1 coordinates.
std::shared_ptr<UiImage> drawShape(const std::string& name, int size,
                                   const std::function<float(float, float)>& distance) {
    auto img = std::make_shared<UiImage>();
    img->width = img->height = size;
    img->format = UiImage::Format::Rgba8;
    img->name = name;
    img->version = 1;
    img->pixels.resize(static_cast<std::size_t>(size * size * 4));
    const float half = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // For size 8, x = 0 gives (0.5 - 4) / 4 = -0.875 and x = 7 gives 0.875. v runs against
            // y, so row 0 is the top and positive v points up.
            const float u = (static_cast<float>(x) + 0.5f - half) / half;
            const float v = (half - static_cast<float>(y) - 0.5f) / half;
            const float d = distance(u, v) * half;  // in pixels
            // Half a pixel or more inside is opaque, half a pixel or more outside is clear. An
            // edge through the pixel centre gives 0.5, stored as 128, so outlines are smoothed
            // over about a pixel.
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            std::uint8_t* p = &img->pixels[static_cast<std::size_t>((y * size + x) * 4)];
            // Clear pixels are white too, so filtering across an edge mixes in no dark colour.
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    return img;
}

float ringDistance(float u, float v, float outer, float inner) {
    const float r = std::sqrt(u * u + v * v);
    // The larger distance wins, which keeps only points inside both limits. With 0.98 and 0.78, r
    // = 0.88 gives -0.1, the middle of the band.
    return std::max(r - outer, inner - r);
}

}  // namespace

const std::shared_ptr<const UiImage>& UiSprites::placeholder() {
    if (!placeholder_) {
        auto img = std::make_shared<UiImage>();
        img->width = img->height = 16;
        img->name = "missing sprite";
        img->version = 1;
        img->pixels.resize(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Squares of 4 pixels: (4, 0) sums to 1 and is dark, (4, 4) sums to 2 and is
                // magenta.
                const bool on = ((x / 4) + (y / 4)) % 2 == 0;
                std::uint8_t* p = &img->pixels[static_cast<std::size_t>((y * 16 + x) * 4)];
                p[0] = on ? 255 : 40;
                p[1] = 0;
                p[2] = on ? 255 : 40;
                p[3] = 255;
            }
        placeholder_ = img;
    }
    return placeholder_;
}

std::shared_ptr<const UiImage> UiSprites::get(const std::string& name) {
    if (auto it = images_.find(name); it != images_.end()) return it->second;
    std::shared_ptr<const UiImage> img = load(name);
    if (!img) img = placeholder();
    images_[name] = img;
    return img;
}

std::shared_ptr<UiImage> UiSprites::load(const std::string& name) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the prefix is 8 characters long.
    if (name.rfind("builtin:", 0) == 0) {
        const std::string shape = name.substr(8);
        if (shape == "white") return drawShape(name, 8, [](float, float) { return -1.0f; });
        if (shape == "circle") {
            // Sliced at its middle, it draws pills and round-ended bars.
            auto img =
                drawShape(name, 128, [](float u, float v) { return std::sqrt(u * u + v * v) - 0.98f; });
            img->border = Vec4(64);
            return img;
        }
        if (shape == "ring")
            return drawShape(name, 128, [](float u, float v) { return ringDistance(u, v, 0.98f, 0.78f); });
        if (shape == "rounded") {
            // The distance to a square of half size 0.6, less 0.38, gives corner arcs of radius
            // 0.38 and sides that reach 0.98.
            auto img = drawShape(name, 256, [](float u, float v) {
                const float qx = std::max(std::fabs(u) - 0.6f, 0.0f),
                            qy = std::max(std::fabs(v) - 0.6f, 0.0f);
                return std::sqrt(qx * qx + qy * qy) - 0.38f;
            });
            img->border = Vec4(52);  // the corner arcs: 0.4 of the half size, plus the edge pixel
            return img;
        }
        // The base lies at v = -0.8 and the sides where 2|u| + v = 0.96, so the tip is at v = 0.96
        // and the base corners at |u| = 0.88.
        if (shape == "arrow")
            return drawShape(name, 64, [](float u, float v) {
                // A triangle pointing up.
                return std::max({-v - 0.8f, 0.894f * (2 * std::fabs(u) + v) - 0.8f * 0.894f * 1.2f});
            });
        if (shape == "wheel")
            return drawShape(name, 256, [](float u, float v) {
                const float rim = ringDistance(u, v, 0.98f, 0.8f);
                const float hub = std::sqrt(u * u + v * v) - 0.22f;
                const float r = std::sqrt(u * u + v * v);
                // Three spokes: left, right and down.
                const float horizontal = std::max(std::fabs(v) - 0.07f, r - 0.9f);
                // The v term cuts away the upper half, so no spoke points up. Ending at 0.9 puts
                // the spoke's end within the rim's band of 0.8 to 0.98, without a gap.
                const float down = std::max(std::max(std::fabs(u) - 0.07f, v), r - 0.9f);
                // The smallest distance joins the parts: a point inside one of them is inside the
                // wheel.
                return std::min({rim, hub, horizontal, down});
            });
        Log::error("UI: no built-in sprite \"{}\"; a placeholder is drawn", name);
        return nullptr;
    }
    const std::filesystem::path file = root_ / name;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels, so grey or opaque files arrive as RGBA too; the
    // file's own count goes to channels.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::error("UI: sprite \"{}\" could not be read ({}); a placeholder is drawn", name,
                   stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    auto img = std::make_shared<UiImage>();
    img->width = w;
    img->height = h;
    img->name = name;
    img->version = 1;
    img->pixels.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return img;
}
