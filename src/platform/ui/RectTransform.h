#pragma once

#include "platform/core/Component.h"
#include "platform/ui/UiGeometry.h"

#include <array>

class Canvas;
class UiSystem;

// A widget's rectangle, placed in its parent's rectangle (or the canvas) by anchors and a pivot.
// Rotation and scale come from the object's transform: the local z angle (degrees, counter-clockwise
// on screen) and the local x/y scale.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};       // fraction of this rectangle
    Vec2 anchoredPosition{0, 0};  // reference units from the anchor point to the pivot
    Vec2 sizeDelta{100, 100};     // reference units added to the anchors' span
    // Under a canvas laid out right to left, this widget and those under it keep their places (an
    // arrow that points at the world).
    bool keepDirection = false;

    void describe(Fields& f) override;

    // This rectangle in its own space (pivot at the origin), reference units.
    UiRect rect() const;
    // Own space to screen pixels (origin bottom left, y up).
    glm::mat3 localToScreen() const;
    // Screen pixels of the corners: bottom left, top left, top right, bottom right.
    std::array<Vec2, 4> getWorldCorners() const;
    bool containsScreenPoint(Vec2 screen) const;
    // Whether this widget is laid out mirrored: its canvas mirrors for a right-to-left language, the
    // UI shows one, and neither it nor a widget above it keeps its direction. The mirrored place
    // swaps the horizontal anchors, pivot and position about the parent's middle.
    bool mirrored() const;
    // The canvas above this widget; null when there is none.
    Canvas* canvas() const;

    void setSizeDelta(Vec2 size) { sizeDelta = size; }
    void setAnchoredPosition(Vec2 position) { anchoredPosition = position; }
    // Sets the z angle (degrees, counter-clockwise) of the object's transform.
    void setLocalAngle(float degrees);
    float localAngle() const;

private:
    struct Placement {
        Vec2 anchorMin, anchorMax, pivot, anchoredPosition;
        float angle;  // degrees
    };
    Placement placement() const;
    mutable const UiSystem* ui_ = nullptr;  // looked up once found: systems live as long as the runtime
    // The parent rectangle and (when asked) the parent space to screen.
    void parentSpace(glm::mat3* toScreen, UiRect& rect) const;
};
