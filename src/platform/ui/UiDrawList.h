#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

// A CPU-side image the UI draws from (the glyph atlas, sprites). The renderer uploads it and uploads
// it again whenever `version` changes.
struct UiImage {
    enum class Format { Alpha8, Rgba8 };
    int width = 0;
    int height = 0;
    Format format = Format::Rgba8;
    std::vector<std::uint8_t> pixels;  // rows top to bottom
    std::uint64_t version = 0;
    std::string name;  // for diagnostics
    // Pixels of each edge (left, bottom, right, top) that a sliced image keeps unstretched: the
    // corners of a rounded shape.
    Vec4 border{0, 0, 0, 0};
};

struct UiVertex {
    Vec2 position;  // window pixels, origin at the top left, y down
    Vec2 uv;        // 0..1 across the image, v down
    Color color;    // multiplies the image (an Alpha8 image gives coverage only)
};

// A run of triangles drawn with one image (null: plain colour) and one clip rectangle.
struct UiBatch {
    const UiImage* image = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

// Everything the UI draws this frame, back to front. Built by the UI, drawn by the renderer over
// the 3D scene.
struct UiDrawList {
    Vec2 screenSize{0, 0};
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiBatch> batches;

    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

// Whoever builds the UI's draw list each frame (the UI system); the renderer asks it before drawing.
class UiDrawSource {
public:
    virtual ~UiDrawSource() = default;
    virtual const UiDrawList& buildUiDrawList(const Vec2& screenSize) = 0;
};
