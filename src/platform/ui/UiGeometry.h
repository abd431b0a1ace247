#pragma once

#include "platform/ui/UiDrawList.h"

#include <array>

// A rectangle in a widget's own space (reference units, y up): its lower left corner and size.
struct UiRect {
    Vec2 min{0, 0};
    Vec2 size{0, 0};
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

// The grid lines of a nine-slice: x and y of the rectangle's edges and of its border lines, in widget
// space. Borders (left, bottom, right, top, widget units) that do not fit are all shrunk by one factor,
// so rounded corners stay round at any aspect; a border of half the height makes a pill.
struct NineSlice {
    float x[4];
    float y[4];
};
NineSlice nineSlice(const UiRect& rect, Vec4 border);

// Appends widget triangles to a draw list, turning widget space into window pixels (y down) and
// starting a new batch whenever the image changes.
class UiGeometry {
public:
    // `toScreen` maps widget space to screen pixels with y up; `screenHeight` flips y for the list.
    UiGeometry(UiDrawList& list, const glm::mat3& toScreen, float screenHeight)
        : list_(list), toScreen_(toScreen), screenHeight_(screenHeight) {}

    // A convex polygon given as a fan around its first point; positions in widget space, uvs 0..1
    // with v down across the image.
    void addFan(const UiImage* image, const Vec2* points, const Vec2* uvs, std::size_t count,
                const Color& color);
    void addQuad(const UiImage* image, const UiRect& rect, Vec2 uvMin, Vec2 uvMax, const Color& color);
    // The image's corners drawn at `border` size (widget units), its edges and centre stretched
    // between them; `imageBorder` (pixels, left, bottom, right, top) says where the image is cut.
    void addSliced(const UiImage& image, const UiRect& rect, Vec4 imageBorder, Vec4 border,
                   const Color& color);
    // A rectangle outline `thickness` wide (reference units): the box shown for a missing glyph.
    void addFrame(const UiRect& rect, float thickness, const Color& color);

private:
    std::uint32_t begin(const UiImage* image, std::size_t vertices);
    UiDrawList& list_;
    glm::mat3 toScreen_;
    float screenHeight_;
};
