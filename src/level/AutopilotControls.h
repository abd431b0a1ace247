#pragma once

#include "level/AutopilotDriver.h"
#include "platform/core/Ref.h"

class BikeCamera;
class BikeControl;
class Runtime;

// Hands a ride command to the bike the way the player's controls do: throttle and brake through the
// on-screen buttons' operations, steering through the live steering source of the control mode (the
// steering buttons' operation, a finger turning the on-screen wheel, or the device's tilt).
class AutopilotControls {
public:
    explicit AutopilotControls(Runtime& runtime) : runtime_(runtime) {}

    void apply(BikeCamera& camera, const RideCommand& command);
    // A bike with a hand gearbox: the gear keys, as a rider shifts (first to ride off, up and down by
    // the revolutions, down through neutral to reverse when `reverse`).
    void shift(const BikeControl& bike, bool throttle, bool reverse);
    // Lets go of everything (a panel is up, or the ride is over).
    void release(BikeCamera& camera);

private:
    void steerWheel(BikeCamera& camera, float steer);
    void letGoOfWheel();
    void tilt(BikeCamera& camera, float steer);

    enum class Source { none, buttons, wheel, tilt };
    Runtime& runtime_;
    Source source_ = Source::none;
    bool throttle_ = false, brake_ = false;
    bool holdingWheel_ = false;
    int gearKeyHeld_ = 0;  // +1 page up, -1 page down held since the last frame
    Vec2 wheelCentre_{0, 0};
    float fingerRadius_ = 0;  // pixels from the wheel's centre
    float fingerAngle_ = 0;   // degrees clockwise from up
};
