/*
 * Turns keyboard and gamepad state into pointer presses on the on-screen buttons. Each update
 * works out which controls are wanted and passes them to hold, which compares them with the
 * remembered slot in held_ and sends an event only on a change. Events go straight to the button's
 * own handlers with a separate finger id per slot, so two held keys don't look like one finger.
 * Wheel and tilt steering bypass the buttons, and disabling the component releases what is still
 * down.
 */
#include "bike/BikeHudKeys.h"

#include "bike/BikeCamera.h"
#include "bike/SteeringWheel.h"
#include "bike/TiltSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "state/Constant.h"

namespace {

// Finger ids no real finger reaches, one per button.
constexpr int kFirstKeyFinger = 900;

void send(GameObject& object, PointerEventType type, int finger) {
    PointerEventData d;
    d.pointerId = finger;
    if (RectTransform* r = object.getComponent<RectTransform>()) {
        const auto c = r->getWorldCorners();
        // The midpoint of two opposite corners is the centre of the button.
        d.position = (c[0] + c[2]) * 0.5f;
    }
    d.pressPosition = d.position;
    d.pressed = &object;
    // Handlers are gathered before any is called, because a handler may add or remove components
    // and upset a loop over the live list.
    std::vector<PointerHandler*> handlers;
    for (const auto& c : object.components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && !c->isDestroyed() && c->enabled())
            handlers.push_back(h);
    for (PointerHandler* h : handlers) h->onPointerEvent(type, d);
}

}  // namespace

void BikeHudKeys::describe(Fields& f) {
    f("throttleButton", throttleButton)("backButton", backButton)("brakeButton", brakeButton)(
        "tiltBrakeButton", tiltBrakeButton)("boostButton", boostButton)("leftButton", leftButton)(
        "rightButton", rightButton)("steeringWheel", steeringWheel)("bikeCamera", bikeCamera)("tiltSource",
                                                                                              tiltSource);
}

void BikeHudKeys::hold(Held& held, GameObject* object, bool want, int finger) {
    if (held.down && held.object.get() != object) {
        // The button changed under a held key: let go of the old one first.
        if (GameObject* old = held.object.get()) send(*old, PointerEventType::PointerUp, finger);
        held.down = false;
    }
    // A hidden button counts as not wanted. Hiding it under a held key therefore sends the
    // release, and showing it again while the key is still down sends a new press.
    if (!object || !object->activeInHierarchy()) want = false;
    if (want == held.down) return;
    // With no object there is nobody to notify, but the slot is still cleared so that a later
    // button starts from released.
    held.object = object ? object->ref() : Ref<GameObject>();
    if (object) send(*object, want ? PointerEventType::PointerDown : PointerEventType::PointerUp, finger);
    held.down = want;
}

void BikeHudKeys::update() {
    InputSystem* input = runtime().system<InputSystem>();
    if (!input) return;
    const float v = input->getAxisRaw("Vertical");
    const float h = input->getAxisRaw("Horizontal");
    const bool pad = input->gamepadCount() > 0;
    const bool throttle = v > 0.5f || (pad && input->gamepadAxis(GamepadAxis::TriggerRight) > 0.3f);
    const bool back = v < -0.5f || (pad && input->gamepadAxis(GamepadAxis::TriggerLeft) > 0.3f);
    const bool brake = input->getButton("Jump");
    const bool boost = input->getKey(KeyCode::LeftShift) || input->getKey(KeyCode::RightShift) ||
                       (pad && (input->gamepadButton(GamepadButton::B) ||
                                input->gamepadButton(GamepadButton::RightShoulder)));
    // When the wheel or tilt mode takes over, both sideways wants turn false, which releases a
    // left or right button still held.
    const bool buttonsSteer = !Constant::Steer && !Constant::Accel;

    hold(held_[0], throttleButton.get(), throttle, kFirstKeyFinger);
    hold(held_[1], backButton.get(), back, kFirstKeyFinger + 1);
    // Both brake buttons share one slot. If the mode changes while the brake key is down, hold
    // releases the old button before it presses the new one.
    GameObject* brakeObject = Constant::Accel ? tiltBrakeButton.get() : brakeButton.get();
    hold(held_[2], brakeObject, brake, kFirstKeyFinger + 2);
    hold(held_[3], boostButton.get(), boost, kFirstKeyFinger + 3);
    hold(held_[4], leftButton.get(), buttonsSteer && h < -0.5f, kFirstKeyFinger + 4);
    hold(held_[5], rightButton.get(), buttonsSteer && h > 0.5f, kFirstKeyFinger + 5);

    if (SteeringWheel* wheel = steeringWheel.get()) wheel->turnFromKeys(Constant::Steer ? h : 0.0f);
    TiltSource* tilt = tiltSource.get();
    // The stick steers only when there is no tilt source or the source itself reports gamepad
    // steering, so tilt and stick don't both drive the camera's steering.
    if (Constant::Accel && pad && (!tilt || tilt->steering() == TiltSource::Steering::gamepad))
        if (BikeCamera* camera = bikeCamera.get()) camera->BikeSteer(input->gamepadAxis(GamepadAxis::LeftX));
    if (input->getKeyDown(KeyCode::T))
        if (TiltSource* tilt = tiltSource.get()) tilt->Calibrate();
}

void BikeHudKeys::onDisable() {
    // At scene teardown the camera goes first; its bound operations have nothing left to act on.
    if (!bikeCamera) return;
    // Passing each slot its own object skips the changed-button branch, so only slots that are
    // down send a release.
    for (int i = 0; i < 6; ++i) hold(held_[i], held_[i].object.get(), false, kFirstKeyFinger + i);
}
