/*
 * Holds what drawn widgets share: a colour, and a separate tint multiplied in per channel so that
 * tinting leaves the colour intact.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Fields.h"

#include "platform/ui/RectTransform.h"

void Graphic::describe(Fields& f) { f("color", color)("raycastTarget", raycastTarget); }

Color Graphic::drawColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }
