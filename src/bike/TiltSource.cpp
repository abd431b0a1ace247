#include "bike/TiltSource.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/services/KeyValueStore.h"

#include <charconv>
#include <cmath>

namespace {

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

float TiltSource::raw() const {
    InputSystem* input = runtime().system<InputSystem>();
    return input ? input->acceleration().x : 0.0f;
}

float TiltSource::sideways() const {
    const float v = raw() - calibration;
    if (deadZone <= 0) return v * sensitivityScale;
    const float beyond = std::max(0.0f, std::abs(v) - deadZone);
    return std::copysign(beyond, v) * sensitivityScale;
}

void TiltSource::Calibrate() {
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
    prefs().setString("TiltCalibration", std::to_string(calibration));
    prefs().setString("TiltDeadZone", std::to_string(deadZone));
    prefs().setString("TiltSensitivity", std::to_string(sensitivityScale));
}
