/*
 * Reads the device's acceleration, corrects it with the stored calibration, dead zone and
 * sensitivity, and decides each frame whether the tilt or a gamepad steers. awake() loads the
 * three settings, and each setter changes one and saves them all through store(). update()
 * compares the corrected tilt with the value noted at the last hand-over, so changing a setting
 * also shifts that comparison.
 */
#include "bike/TiltSource.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/services/KeyValueStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The whole text must parse to a finite number; "0.5x", an empty text or an infinity gives the
// fallback.
float readFloat(KeyValueStore& prefs, const std::string& key, float fallback) {
    const std::string text = prefs.getString(key, "");
    if (text.empty()) return fallback;
    float v = fallback;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return fallback;
    return v;
}

}  // namespace

void TiltSource::describe(Fields& f) {
    f("stickDeadZone", stickDeadZone)("handBackTilt", handBackTilt);
    f.handler("Calibrate", &TiltSource::Calibrate)
        .handler("ResetCalibration", &TiltSource::ResetCalibration)
        .handler("SetSensitivity", &TiltSource::SetSensitivity)
        .handler("SetDeadZone", &TiltSource::SetDeadZone);
}

void TiltSource::awake() {
    calibration = readFloat(prefs(), "TiltCalibration", 0);
    deadZone = std::max(0.0f, readFloat(prefs(), "TiltDeadZone", 0));
    sensitivityScale = std::max(0.0f, readFloat(prefs(), "TiltSensitivity", 1));
}

void TiltSource::update() {
    InputSystem* input = runtime().system<InputSystem>();
    if (!input) return;
    bool padUsed = false, stickAtRest = true;
    if (input->gamepadCount() > 0) {
        stickAtRest = std::abs(input->gamepadAxis(GamepadAxis::LeftX)) <= stickDeadZone;
        padUsed = !stickAtRest;
        static_assert(static_cast<std::size_t>(GamepadButton::Count) <=
                      std::tuple_size_v<decltype(padHeld_)>);
        // A button counts only in the frame it goes down. Holding it does not keep the tilt from
        // taking over again, whereas a stick out of its dead zone does.
        for (std::size_t i = 0; i < static_cast<std::size_t>(GamepadButton::Count); ++i) {
            const bool held = input->gamepadButton(static_cast<GamepadButton>(i));
            padUsed |= held && !padHeld_[i];
            padHeld_[i] = held;
        }
    }
    const float tilt = sideways();
    if (padUsed) {
        // Noted only when the gamepad takes over, so further gamepad use does not move the
        // reference. Taken over at 0.3 with handBackTilt 0.1, steering returns to the tilt above
        // 0.4 or below 0.2.
        if (steering_ != Steering::gamepad) tiltAtHandOver_ = tilt;
        steering_ = Steering::gamepad;
    } else if (steering_ == Steering::gamepad && stickAtRest &&
               std::abs(tilt - tiltAtHandOver_) > handBackTilt) {
        steering_ = Steering::tilt;
    }
}

float TiltSource::raw() const {
    InputSystem* input = runtime().system<InputSystem>();
    return input ? input->acceleration().x : 0.0f;
}

// The dead zone is subtracted rather than just cut out, so steering grows from 0 at its edge: with
// a dead zone of 0.05, a tilt of 0.2 gives 0.15 and one of -0.03 gives 0, before scaling.
float TiltSource::sideways() const {
    const float v = raw() - calibration;
    if (deadZone <= 0) return v * sensitivityScale;
    const float beyond = std::max(0.0f, std::abs(v) - deadZone);
    return std::copysign(beyond, v) * sensitivityScale;
}

void TiltSource::Calibrate() {
    // Taken from raw(), so the previous calibration does not enter the new one.
    calibration = raw();
    store();
}

void TiltSource::ResetCalibration() {
    calibration = 0;
    store();
}

void TiltSource::SetSensitivity(float factor) {
    sensitivityScale = std::max(0.0f, factor);
    store();
}

void TiltSource::SetDeadZone(float gravityUnits) {
    deadZone = std::max(0.0f, gravityUnits);
    store();
}

void TiltSource::store() {
    // std::to_string writes six decimals, so finer differences are lost at the next load.
    prefs().setString("TiltCalibration", std::to_string(calibration));
    prefs().setString("TiltDeadZone", std::to_string(deadZone));
    prefs().setString("TiltSensitivity", std::to_string(sensitivityScale));
}
