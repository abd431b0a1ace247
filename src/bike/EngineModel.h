#pragma once

#include <cstddef>
#include <vector>

class AudioSource;
class ParticleSystem;
class WheelCollider;

// The engine, gearbox and boost the bike and the traffic cars share. Each riding model keeps the
// state in its own fields and passes it in.
namespace engine {

// The gear ratio of `gear`, kept inside the table (0 when the table is empty).
float gearRatio(const std::vector<float>& gears, int gear);
// The efficiency of the band `rpm` falls in (bands `step` revolutions wide, kept inside the table).
float efficiencyAt(const std::vector<float>& table, float step, float rpm);
// The engine's revolutions after one step: it follows the driven wheels' mean revolutions (their
// sum when fewer than two are driven) through the gear, and a runaway above 5500 falls back to 5200.
float followWheels(float motorRPM, float revolutionSum, int driven, float ratio);

// A gearbox's state; reverse is gear 0, which a manual box also uses for neutral.
struct Gearbox {
    int& currentGear;
    bool& NeutralGear;
    float& shiftDelay;  // seconds since scene load before which changes are refused
    bool automatic;
    std::size_t gearCount;
};
// One gear up (a manual box steps reverse, neutral, first). False when refused. `now`: seconds since
// scene load; a change blocks the next for 1 s.
bool shiftUp(Gearbox box, float now);
// One gear down (a manual box steps first, reverse with neutral, reverse). False when refused; a
// change blocks the next for 0.1 s.
bool shiftDown(Gearbox box, float now);

// What an automatic gearbox does this step.
enum class AutoShift { none, up, down };
struct AutoShiftInput {
    int currentGear;
    float accel, speed, motorRPM;
    bool brake;
    float shiftUpRPM, shiftDownRPM;
    float reverseBelow;  // speed under which a negative throttle drops from first into reverse
};
// From rest into first on throttle, into reverse when slow and pulling back, up above shiftUpRPM
// while accelerating faster than 10, down below shiftDownRPM from second up.
AutoShift automaticShift(const AutoShiftInput& in);

// What a driven wheel's motor gets this step.
struct Drive {
    float wantedRPM;
    bool brake;
    float accel;
    bool NeutralGear;
    float speed;  // m/s times 2.7
    int currentGear;
    float LimitForwardSpeed, LimitBackwardSpeed;
    float torque;  // the engine's torque through the gear
};
// Sets the motor torque of a driven wheel: none above the wanted revolutions, while braking, without
// throttle or in neutral; past the speed limit the wheel is braked with 2000 instead.
void driveWheel(WheelCollider& wheel, const Drive& drive);

// The boost's state and the parts it plays.
struct Boost {
    bool& shifmotor;    // armed
    float& powerShift;  // reserve 0..100
    float& curTorque;
    float power, shiftPower;
    AudioSource* nitro;
    ParticleSystem* jets[2];
};
// One step of the boost. `asked`: the rider wants it and the vehicle allows it now. It burns the
// reserve while armed and asked, and refills it otherwise (re-arming above 20). Returns whether it
// boosted.
bool boostStep(Boost b, bool asked, float dt);

}  // namespace engine
