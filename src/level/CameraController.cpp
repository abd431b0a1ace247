/*
 * Plays one of two clips on the object's own Animation when a bound handler asks for it. The
 * component is looked up once in start, and without it both handlers do nothing.
 */
#include "level/CameraController.h"

#include "platform/anim/Animation.h"
#include "platform/core/Fields.h"

void CameraController::describe(Fields& f) {
    f.handler("cameraAnimation", &CameraController::cameraAnimation)
        .handler("cameraReverseAnimation", &CameraController::cameraReverseAnimation);
}

void CameraController::start() { anim = Ref<Animation>::of(getComponent<Animation>()); }

void CameraController::cameraAnimation() {
    if (anim) anim->play("FiledOfView");
}

void CameraController::cameraReverseAnimation() {
    if (anim) anim->play("FiledOfView 1");
}
