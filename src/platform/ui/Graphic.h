#pragma once

#include "platform/core/Behaviour.h"
#include "platform/ui/UiGeometry.h"

class RectTransform;
class UiSystem;

// A widget that draws something in its rectangle: an image or a text.
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // takes pointer events

    void describe(Fields& f) override;

    // Appends this widget's triangles; `geometry` maps its own space to the screen.
    virtual void draw(UiGeometry& geometry, const UiRect& rect, UiSystem& ui) = 0;

    void setColor(const Color& c) { color = c; }
    // The colour drawn: the widget's colour times the tint its button gives it.
    Color drawColor() const;
    void setTint(const Color& tint) { tint_ = tint; }
    RectTransform* rectTransform() const;

private:
    Color tint_ = Color::white();
};
