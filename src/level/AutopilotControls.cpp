#include "level/AutopilotControls.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/SteeringWheel.h"
#include "bike/TiltSource.h"
#include "level/ScriptedInputRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "state/Constant.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kWheelFinger = 880;  // clear of the script's and the keyboard's fingers
constexpr float kFingerStep = 25;  // degrees the finger moves round the wheel per frame at most
constexpr float kRimMargin = 12;   // degrees from the top and bottom of the rim the thumb keeps off
constexpr float kDegToRad = 0.01745329f;

Vec2 onCircle(Vec2 centre, float radius, float degrees) {
    return centre + radius * Vec2(std::sin(degrees * kDegToRad), std::cos(degrees * kDegToRad));
}
}  // namespace

void AutopilotControls::apply(BikeCamera& camera, const RideCommand& command) {
    // Buttons are pressed and let go, as a thumb does; the operations run only on a change.
    if (command.throttle != throttle_) {
        throttle_ = command.throttle;
        camera.BikeAccelForward(throttle_ ? 1.0f : 0.0f);
    }
    if (command.brake != brake_) {
        brake_ = command.brake;
        camera.BikeAccelBack(brake_ ? -1.0f : 0.0f);
    }
    const Source source = Constant::Steer && camera._steeringWheel ? Source::wheel
                          : Constant::Accel                        ? Source::tilt
                                                                   : Source::buttons;
    if (source != source_) {
        source_ = source;
        Log::info("autopilot: steering with the {}", source == Source::wheel  ? "on-screen wheel"
                                                     : source == Source::tilt ? "tilt"
                                                                              : "steering buttons");
    }
    if (source == Source::wheel) {
        steerWheel(camera, command.steer);
    } else if (source == Source::tilt) {
        letGoOfWheel();
        tilt(camera, command.steer);
    } else {
        letGoOfWheel();
        camera.BikeSteer(command.steer);
    }
}

void AutopilotControls::release(BikeCamera& camera) {
    if (throttle_) camera.BikeAccelForward(0);
    if (brake_) camera.BikeAccelBack(0);
    throttle_ = brake_ = false;
    letGoOfWheel();
    if (!Constant::Steer && !Constant::Accel) camera.BikeSteer(0);
    if (Constant::Accel) tilt(camera, 0);
}

void AutopilotControls::steerWheel(BikeCamera& camera, float steer) {
    SteeringWheel* wheel = camera._steeringWheel.get();
    InputSystem* input = runtime_.system<InputSystem>();
    if (!wheel || !input) return;
    const Graphic* image = wheel->UI_Element.get();
    const std::optional<Vec2> tap = image ? widgetTapPoint(image->gameObject()) : std::nullopt;
    if (!tap) {
        letGoOfWheel();  // the wheel is not on screen now
        return;
    }
    const float target = std::clamp(steer, -1.0f, 1.0f) * wheel->maximumSteeringAngle;
    if (!holdingWheel_) {
        // A thumb on the right of the rim, where a turn either way stays on that side for a while.
        const RectTransform* rect = image->gameObject().getComponent<RectTransform>();
        const auto c = rect->getWorldCorners();
        wheelCentre_ = wheel->centerPoint;
        fingerRadius_ = std::max(30.0f, 0.35f * std::min(c[2].x - c[0].x, c[2].y - c[0].y));
        fingerAngle_ = 90;
        input->scriptTouchDown(kWheelFinger, onCircle(wheelCentre_, fingerRadius_, fingerAngle_));
        holdingWheel_ = true;
        return;
    }
    // Turn by what the wheel on screen still lacks; near the top or bottom of the rim the wheel reads
    // the finger's angle ambiguously, so the thumb lets go there and grips again at the side.
    const float next = fingerAngle_ + std::clamp(target - wheel->wheelAngle, -kFingerStep, kFingerStep);
    if (next < kRimMargin || next > 180 - kRimMargin) {
        letGoOfWheel();
        return;
    }
    fingerAngle_ = next;
    input->scriptTouchMove(kWheelFinger, onCircle(wheelCentre_, fingerRadius_, fingerAngle_));
}

void AutopilotControls::shift(const BikeControl& bike, bool throttle, bool reverse) {
    InputSystem* input = runtime_.system<InputSystem>();
    if (!input || bike.bikeSetting.automaticGear) return;
    if (gearKeyHeld_ != 0) {
        // A key press lasts one frame; the bike reads it as pressed this frame.
        input->scriptKey(gearKeyHeld_ > 0 ? KeyCode::PageUp : KeyCode::PageDown, false);
        gearKeyHeld_ = 0;
        return;
    }
    const BikeControl::BikeSetting& s = bike.bikeSetting;
    const int gear = bike.currentGear;
    const int top = static_cast<int>(s.gears.size()) - 1;
    int want = 0;
    if (reverse) {
        // Down to neutral, then once more to reverse.
        if (gear >= 1 || (gear == 0 && bike.NeutralGear)) want = -1;
    } else if (gear == 0) {
        want = 1;  // out of neutral or reverse, up to first
    } else if (throttle && bike.motorRPM > s.shiftUpRPM && bike.speed > 10 && gear < top) {
        want = 1;
    } else if (bike.motorRPM < s.shiftDownRPM && gear >= 2) {
        want = -1;
    }
    if (want == 0) return;
    input->scriptKey(want > 0 ? KeyCode::PageUp : KeyCode::PageDown, true);
    gearKeyHeld_ = want;
}

void AutopilotControls::letGoOfWheel() {
    if (!holdingWheel_) return;
    if (InputSystem* input = runtime_.system<InputSystem>())
        input->scriptTouchUp(kWheelFinger, onCircle(wheelCentre_, fingerRadius_, fingerAngle_));
    holdingWheel_ = false;
}

void AutopilotControls::tilt(BikeCamera& camera, float steer) {
    InputSystem* input = runtime_.system<InputSystem>();
    if (!input) return;
    // The tilt that makes the steering source give `steer`: undo the camera's sensitivity and the
    // player's calibration, dead zone and sensitivity.
    float x = steer / std::max(0.1f, camera.sensitivity);
    if (const TiltSource* source = camera.tiltSource.get()) {
        x /= std::max(0.05f, source->sensitivityScale);
        if (source->deadZone > 0 && x != 0) x += std::copysign(source->deadZone, x);
        x += source->calibration;
    }
    x = std::clamp(x, -1.0f, 1.0f);
    input->scriptAcceleration({x, 0, -std::sqrt(1 - x * x)});
}
