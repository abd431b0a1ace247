#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/UiGeometry.h"

// The root of a widget tree. Widgets are laid out in reference units (1920 × 1080 by default) and
// scaled uniformly so that the whole reference area fits the screen's safe area: never stretched, and
// on wider or taller screens the canvas grows in that direction (anchored widgets follow the edges).
class Canvas : public Behaviour {
public:
    Vec2 referenceResolution{1920, 1080};  // reference units
    int sortingOrder = 0;                  // higher draws on top and takes pointers first
    // Texts are never drawn smaller than this (screen pixels), however far the canvas shrinks.
    float minTextPixels = 16;
    // Lay the widgets out mirrored left to right while the UI's language is written right to left.
    bool mirrorRightToLeft = false;

    void describe(Fields& f) override;
    // The UI draws the canvases that are enabled, without walking the whole scene.
    void onEnable() override;
    void onDisable() override;

    // Screen pixels per reference unit.
    float scaleFactor() const;
    // The canvas size in reference units (at least the reference resolution in both directions).
    Vec2 size() const;
    // The safe area in screen pixels, origin at the bottom left, y up.
    UiRect screenRect() const;
    // Canvas space (origin at the safe area's lower left, y up) to screen pixels (y up).
    glm::mat3 canvasToScreen() const;
};
