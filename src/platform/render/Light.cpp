#include "platform/render/Light.h"

#include "platform/core/Runtime.h"
#include "platform/render/RenderSystem.h"

void Light::describe(Fields& f) {
    f("kind", type)("color", color)("intensity", intensity, Limit::nonNegative())(
        "range", range, Limit::positive())("spotAngle", spotAngle, Limit::openRange(0, 180));
}

void Light::onEnable() {
    if (auto* r = runtime().system<RenderSystem>()) r->add(this);
}

void Light::onDisable() {
    if (auto* r = runtime().system<RenderSystem>()) r->remove(this);
}
