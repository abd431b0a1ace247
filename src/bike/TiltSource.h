#pragma once

#include "platform/core/Behaviour.h"

#include <array>

// The device's sideways tilt as the bike steers by it: the calibrated neutral taken away, a dead zone
// and a sensitivity factor applied. Stored under "TiltCalibration", "TiltDeadZone" and
// "TiltSensitivity"; the stock values (0, 0, 1) leave the reading as the sensor gives it.
// In tilt mode the device used last steers: a gamepad stick or button takes over from the tilt, and
// tilting away from where the phone was held at that moment, with the stick at rest, takes it back.
class TiltSource : public Behaviour {
public:
    enum class Steering { tilt, gamepad };

    float calibration = 0;  // gravity units of sideways tilt that count as level
    float deadZone = 0;     // gravity units around level that count as level
    float sensitivityScale = 1;

    float stickDeadZone = 0.25f;  // stick travel, 0..1, that counts as at rest
    float handBackTilt = 0.1f;    // gravity units of tilt, past the dead zone, that hand steering back

    void describe(Fields& f) override;
    void awake() override;
    void update() override;

    // Who steers in tilt mode now.
    Steering steering() const { return steering_; }

    // Sideways tilt in gravity units (screen x, so either landscape orientation steers the same way).
    float sideways() const;
    // The way the phone is held now becomes level.
    void Calibrate();
    void ResetCalibration();
    void SetSensitivity(float factor);
    void SetDeadZone(float gravityUnits);

private:
    float raw() const;
    void store();

    Steering steering_ = Steering::tilt;
    float tiltAtHandOver_ = 0;        // sideways() when the gamepad took over
    std::array<bool, 16> padHeld_{};  // gamepad buttons held last frame
};
