/*
 * Applies one of three steering modes by setting the shared Constant flags and showing only the
 * controls that belong to it. Number keys and the bound handlers lead to the same methods, and
 * start reapplies the stored mode so the panels match it. A separate toggle changes the followed
 * bike's controlMode. Every change ends in caption, which rewrites the label from the current
 * state.
 */
#include "bike/RideModeSwitch.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/TiltSource.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

void RideModeSwitch::describe(Fields& f) {
    f("LeftButton", LeftButton)("RightButton", RightButton)("SteeringImage", SteeringImage)(
        "OrignalBrake", OrignalBrake)("Brake", Brake)("TiltPanel", TiltPanel)("modeText", modeText)(
        "bikeCamera", bikeCamera);
    f.handler("SetMode", &RideModeSwitch::SetMode)
        .handler("ToggleInputMode", &RideModeSwitch::ToggleInputMode);
}

void RideModeSwitch::start() { SetMode(Constant::ControlModeDecider); }

void RideModeSwitch::update() {
    InputSystem* input = runtime().system<InputSystem>();
    if (!input) return;
    if (input->getKeyDown(KeyCode::Alpha1)) SetMode(0);
    if (input->getKeyDown(KeyCode::Alpha2)) SetMode(1);
    if (input->getKeyDown(KeyCode::Alpha3)) SetMode(2);
    if (input->getKeyDown(KeyCode::Alpha4)) ToggleInputMode();
    // The tilt source can change its steering without a call here, so the value last captioned is
    // compared each frame.
    if (Constant::Accel && steeringShown_ != tiltSteering()) caption();
}

bool RideModeSwitch::tiltSteering() const {
    BikeCamera* camera = bikeCamera.get();
    TiltSource* tilt = camera ? camera->tiltSource.get() : nullptr;
    // Without a camera or tilt source the answer is tilt.
    return !tilt || tilt->steering() == TiltSource::Steering::tilt;
}

void RideModeSwitch::SetMode(int mode) {
    if (mode < 0 || mode > 2) {
        Log::info("RideModeSwitch: control mode {} is not 0, 1 or 2; 0 is used", mode);
        mode = 0;
    }
    Constant::ControlModeDecider = mode;
    // Exactly one of these flags is true afterwards. BikeHudKeys reads Steer and Accel every frame
    // to choose its buttons, so they must agree with the panels shown below.
    Constant::Simple = mode == 0;
    Constant::Steer = mode == 1;
    Constant::Accel = mode == 2;
    auto show = [](const Ref<GameObject>& o, bool on) {
        if (GameObject* g = o.get()) g->setActive(on);
    };
    show(LeftButton, mode == 0);
    show(RightButton, mode == 0);
    show(SteeringImage, mode == 1);
    show(OrignalBrake, mode != 2);
    show(Brake, mode == 2);
    show(TiltPanel, mode == 2);
    caption();
}

void RideModeSwitch::ToggleInputMode() {
    BikeCamera* camera = bikeCamera.get();
    BikeControl* bike = camera ? camera->bikeScript.get() : nullptr;
    if (!bike) return;
    // Any mode other than touch becomes touch.
    bike->controlMode = bike->controlMode == ControlMode::touch ? ControlMode::simple : ControlMode::touch;
    caption();
}

void RideModeSwitch::caption() {
    // Recorded before the early return; otherwise, with no label, update would see a difference
    // and call this again every frame.
    steeringShown_ = tiltSteering();
    Text* t = modeText.get();
    if (!t) return;
    std::string text;
    // The clamp covers a stored value that did not pass through SetMode.
    switch (std::clamp(Constant::ControlModeDecider, 0, 2)) {
        case 0:
            text = "Steering: buttons";
            break;
        case 1:
            text = "Steering: wheel";
            break;
        default:
            text = steeringShown_ ? "Steering: tilt" : "Steering: gamepad (tilt mode)";
    }
    BikeCamera* camera = bikeCamera.get();
    BikeControl* bike = camera ? camera->bikeScript.get() : nullptr;
    if (bike && bike->controlMode == ControlMode::simple) text += " - keys ride directly";
    t->setText(text);
}
