/*
 * Turns the object from the first touch in the list. When a touch begins, update stores its
 * position and the current angles; each later move recomputes both angles from that stored start,
 * so nothing accumulates from frame to frame. Pitch is worked out before yaw, because its new
 * value decides the direction of yaw.
 */
#include "level/RotateCameraOnTouch.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/window/Display.h"

namespace {

// Back into 0..360 by one turn at most: a drag within the screen never goes further.
float wrapOnce(float degrees) {
    if (degrees < 0) degrees += 360;
    // Exactly 360 stays as it is; 370 becomes 10.
    if (degrees > 360) degrees -= 360;
    return degrees;
}

}  // namespace

void RotateCameraOnTouch::describe(Fields& f) {
    f("firstpoint", firstpoint)("secondpoint", secondpoint)("xAngle", xAngle)("yAngle", yAngle)(
        "xAngTemp", xAngTemp)("yAngTemp", yAngTemp)("playRot", playRot);
}

void RotateCameraOnTouch::start() {
    firstpoint = secondpoint = Vec3(0, 0, 0);
    xAngle = yAngle = 0;
    GameObject* player = scene().find("Player");
    playRot = player ? player->ref() : Ref<GameObject>();
    transform().setRotation(math::fromEuler(Vec3(0, 0, 0)));
}

void RotateCameraOnTouch::update() {
    const InputSystem* input = runtime().system<InputSystem>();
    if (!input || input->touchCount() == 0) return;
    const Touch& touch = input->touches().front();
    if (touch.phase == Touch::Phase::Began) {
        firstpoint = Vec3(touch.position, 0);
        xAngTemp = xAngle;
        yAngTemp = yAngle;
    }
    if (touch.phase != Touch::Phase::Moved) return;
    const Display* display = runtime().system<Display>();
    // Without a display of positive size the drag is scaled as on a 1920 by 1080 screen, which
    // also avoids dividing by zero.
    const float width = display && display->width > 0 ? static_cast<float>(display->width) : 1920.0f;
    const float height = display && display->height > 0 ? static_cast<float>(display->height) : 1080.0f;
    secondpoint = Vec3(touch.position, 0);
    // From pitch 0, a drag 270 pixels up a 1080 pixel screen gives -22.5, stored as 337.5.
    yAngle = wrapOnce(yAngTemp + (secondpoint.y - firstpoint.y) * -90.0f / height);
    float d = (secondpoint.x - firstpoint.x) * 180.0f / width;
    // Upside down, a drag to the right must still turn the view to the right.
    if (yAngle > 90 && yAngle < 270) d = -d;
    xAngle = wrapOnce(xAngTemp + d);
    transform().setRotation(math::fromEuler(Vec3(yAngle, xAngle, 0)));
}
