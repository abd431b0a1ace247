#pragma once

#include "platform/core/Behaviour.h"

// The device's sideways tilt as the bike steers by it: the calibrated neutral taken away, a dead zone
// and a sensitivity factor applied. Stored under "TiltCalibration", "TiltDeadZone" and
// "TiltSensitivity"; the stock values (0, 0, 1) leave the reading as the sensor gives it.
class TiltSource : public Behaviour {
public:
    float calibration = 0;  // gravity units of sideways tilt that count as level
    float deadZone = 0;     // gravity units around level that count as level
    float sensitivityScale = 1;

    void describe(Fields& f) override;
    void awake() override;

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
};
