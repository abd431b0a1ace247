/*
 * Keeps local lights known to the render system while they are enabled, and computes how much of a
 * light reaches a given distance.
 */
#include "platform/render/Light.h"

#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>

void Light::describe(Fields& f) {
    f("kind", type)("color", color)("intensity", intensity, Limit::nonNegative())(
        "range", range, Limit::positive())("spotAngle", spotAngle, Limit::openRange(0, 180))("nightOnly",
                                                                                             nightOnly);
}

void Light::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void Light::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
}

// The fourth-power window brings the curve to exactly 0 at `range`. At 2 m of a 10 m range, x is
// 0.2 and the result 0.9984² / 2, about 0.498.
float Light::falloff(float distance, float range) {
    if (range <= 0 || distance >= range) return 0;
    const float x = std::max(distance, 0.0f) / range;
    const float window = 1 - x * x * x * x;
    return window * window / (1 + 25 * x * x);
}
