/*
 * Adds to the angle by each frame's elapsed time, but derives the fill from the clock's absolute
 * time, so after a pause the fill takes up the clock's current phase.
 */
#include "platform/ui/UiSpinner.h"

#include "platform/core/Fields.h"

#include "platform/core/Clock.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

void UiSpinner::describe(Fields& f) {
    f("degreesPerSecond", degreesPerSecond)("fillCycleSeconds", fillCycleSeconds);
    f.handler("Reverse", &UiSpinner::reverse).handler("TogglePause", &UiSpinner::togglePause);
}

void UiSpinner::update() {
    if (paused_) return;
    const float dt = clock().deltaTime();
    if (auto* rt = getComponent<RectTransform>()) rt->setLocalAngle(rt->localAngle() + degreesPerSecond * dt);
    // With a 2 second cycle, time 3 gives fmod(1.5, 1) = 0.5.
    if (fillCycleSeconds > 0)
        if (auto* image = getComponent<Image>())
            image->setFillAmount(std::fmod(clock().time() / fillCycleSeconds, 1.0f));
}
