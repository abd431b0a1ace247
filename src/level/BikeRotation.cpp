/*
 * Sets time running at start-up, then turns the object independently of frame rate.
 */
#include "level/BikeRotation.h"

#include "platform/core/Runtime.h"

void BikeRotation::start() { runtime().clock().setTimeScale(1); }

void BikeRotation::update() {
    transform().rotate(Vec3(0, kDegreesPerSecond * clock().deltaTime(), 0), Space::Self);
}
