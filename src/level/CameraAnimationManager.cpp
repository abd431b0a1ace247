#include "level/CameraAnimationManager.h"

#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

void CameraAnimationManager::describe(Fields& fields) {
    fields("Sec1", Sec1)("Sec2", Sec2)("Sec3", Sec3)("Flicker", Flicker)("Timer", Timer)("a", a)("b", b)(
        "brake", brake)("c", c)("d", d)("e", e)("f", f)("g", g)("h", h)("i", i)("l", l)("m", m)("Mode", Mode)(
        "Close", Close)("Steer", Steer)("health", health)("AccelBrake", AccelBrake)("text", text)(
        "_animationCameras", _animationCameras)("counter", counter);
    fields.handler("close", &CameraAnimationManager::close);
}
void CameraAnimationManager::start() {}
void CameraAnimationManager::Change_cameras() {}
void CameraAnimationManager::fdpljwpieq() {}
void CameraAnimationManager::wait() {}
void CameraAnimationManager::flicker() {}
void CameraAnimationManager::close() {}
