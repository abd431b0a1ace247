#pragma once

class Transform;
class WheelCollider;

// How the bike and the traffic cars hang their physics wheels.
namespace wheelmount {

// A new holder child of `root` named after the visible wheel plus "WheelCollider", at the visible
// wheel's world position with the root's world Euler angles, carrying a new physics wheel.
WheelCollider& hang(Transform& root, const Transform& wheel);

// Suspension and wheel body, metres, newtons per metre, newton-seconds per metre and kilograms.
struct Suspension {
    float travel, spring, damper, radius, mass;
};
void fit(WheelCollider& wheel, const Suspension& s);

}  // namespace wheelmount
