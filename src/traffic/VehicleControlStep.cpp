// The car body's physics step: inputs, gearbox, lights, the four wheels (brakes, grip, spin,
// suspension, particles), the engine and the steering, in that order.
#include "traffic/VehicleControl.h"

#include "bike/EngineModel.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "traffic/AIVehicle.h"

#include <algorithm>
#include <cmath>

using namespace math;

namespace {

// Depends on the order of wheels, front pair first; brakeWheel and the surface effects tell the
// axles apart through it.
bool isRear(std::size_t wheel) { return wheel >= 2; }

void setUpWheelSound(AudioSource& s) {
    s.playOnAwake = false;
    s.loop = true;
    s.volume = 0.2f;
    s.maxDistance = 50;
    s.spatialBlend = 1;
    s.dopplerLevel = 5;
    // Loud beside the car, gone a street away.
    s.rolloffMode = AudioRolloff::Custom;
    s.rolloffCurve = {{0, 1}, {0.1f, 0.6f}, {0.3f, 0.2f}, {1, 0}};
}

}  // namespace

void VehicleControl::fixedUpdate() {
    if (!assembled_ || !myRigidbody || !AIVScript) return;
    Rigidbody& rb = *myRigidbody;
    AIVehicle& driver = *AIVScript;
    const CarSetting& cs = carSetting;
    const float dt = clock().deltaTime();

    // Passed on before readInputs, so the driver holds this step's speed whatever its status.
    speed = glm::length(rb.velocity()) * AIVehicle::kSpeedFactor;
    driver.vehicleSpeed = speed;

    // A sudden loss of speed is a crash: the tyres lose grip for a while.
    if (speed < lastSpeed - 10 && slip < 10) slip = lastSpeed / 15;
    // Stored after the crash test, so the next step compares against this one. A fall from 60 to
    // 45 sets slip to 60 / 15 = 4, and the default stiffness of 2 then gives friction of about 0.5
    // in grip(). The initial -10 keeps the first step from counting as a crash.
    lastSpeed = speed;
    if (slip2 != 0) slip2 = moveToward(slip2, 0, 0.1f);

    if (rb.centerOfMass() != cs.shiftCentre) rb.setCenterOfMass(cs.shiftCentre);

    // Inputs come first because the gearbox, lights and wheels below all read them. An AI driver's
    // accel is fetched anew each step, so the changes made to it further down do not pile up.
    readInputs();
    if (!carWheels.wheels.frontWheelDrive && !carWheels.wheels.backWheelDrive) accel = 0;
    if (Transform* s = cs.carSteer.get()) s->setLocalEulerAngles(steerCurAngle + Vec3(0, 0, steer * -120));

    if (cs.automaticGear) automaticGearbox();

    // Backward is latched near standstill. In gear 0 it turns the driver's negative accel into
    // positive throttle, which brakeWheel does not treat as braking. At the limit, 100 for the
    // default gears[0] of -10, the latch clears and negative accel brakes again until speed drops
    // below 1.
    if (speed < 1) Backward = true;
    if (currentGear == 0 && Backward) {
        if (!cs.gears.empty() && speed < cs.gears[0] * -10)
            accel = -accel;
        else
            Backward = false;
    }

    // Runs after the sign change, so a car reversing under throttle does not show brake lights for
    // it.
    if (driver.vehicleStatus != VehicleStatus::EmptyOff) updateLights();

    // Moves a tenth of the way to accel * 5500 each step: full throttle from rest gives 550, then
    // 1045. brakeWheel resets it to zero.
    wantedRPM = accel * 5500 * 0.1f + wantedRPM * 0.9f;
    float revolutions = 0;
    int driven = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) wheelStep(i, revolutions, driven, dt);

    // The wheel loop must be finished here: revolutions is a sum over the driven wheels and driven
    // is their count, and the torque below uses the motorRPM derived from them.
    const float ratio = engine::gearRatio(cs.gears, currentGear);
    motorRPM = engine::followWheels(motorRPM, revolutions, driven, ratio);
    const float torque =
        curTorque * ratio * engine::efficiencyAt(efficiencyTable, efficiencyTableStep, motorRPM);

    // A second loop, because every driven wheel gets the same torque, known only once all wheels
    // have reported their revolutions.
    for (WheelComponent& w : wheels) {
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        if (w.drive)
            engine::driveWheel(*c, {wantedRPM, brake, accel, NeutralGear, speed, currentGear,
                                    cs.LimitForwardSpeed, cs.LimitBackwardSpeed, torque});
        // Steering narrows with speed: with maxSteerAngle 25, speed 100 divides the lock by 4, so
        // 25 degrees become 6.25. While braking or with high slip2 the wheel instead eases 2% per
        // step toward the undivided angle. maxSteerAngle must be at least 1, since it is also the
        // clamp's upper bound.
        if (brake || slip2 > 2)
            c->steerAngle = lerp(c->steerAngle, steer * w.maxSteer, 0.02f);
        else
            c->steerAngle = steer * w.maxSteer / std::clamp(speed / cs.maxSteerAngle, 1.0f, cs.maxSteerAngle);
    }

    if (driver.vehicleStatus != VehicleStatus::EmptyOff) engineSound();
}

void VehicleControl::readInputs() {
    AIVehicle& driver = *AIVScript;
    switch (driver.vehicleStatus) {
        case VehicleStatus::AI:
            accel = driver.AIAccel;
            steer = driver.AISteer;
            brake = driver.AIBrake;
            break;
        case VehicleStatus::EmptyOn:
            // Zero accel without the brake makes brakeWheel apply its 1000 holding torque, so an
            // empty car with its engine on does not roll freely.
            shift = false;
            brake = false;
            steer = 0;
            accel = 0;
            break;
        case VehicleStatus::EmptyOff:
        case VehicleStatus::Player:  // no player car controls in this game: the inputs stay
            break;
    }
}

void VehicleControl::automaticGearbox() {
    const CarSetting& cs = carSetting;
    const engine::AutoShift gear = engine::automaticShift(
        {currentGear, accel, speed, motorRPM, brake, cs.shiftUpRPM, cs.shiftDownRPM, 5});
    if (gear == engine::AutoShift::up) ShiftUp();
    if (gear == engine::AutoShift::down) ShiftDown();
}

void VehicleControl::updateLights() {
    const float brakeGlow = brake || accel < 0 || speed < 1 ? 8.0f : 0.0f;
    const float reverseGlow = speed > 2 && currentGear == 0 ? 8.0f : 0.0f;
    auto fade = [](const std::vector<Ref<Light>>& lights, float target) {
        for (const Ref<Light>& l : lights)
            if (Light* light = l.get()) {
                // A step of 0.5 takes 16 physics steps from dark to the full 8. The fade lands
                // exactly on its target, so the comparison with zero below does switch the light
                // off.
                light->intensity = moveToward(light->intensity, target, 0.5f);
                light->setEnabled(light->intensity != 0);
            }
    };
    fade(carLights.brakeLights, brakeGlow);
    fade(carLights.reverseLights, reverseGlow);
}

void VehicleControl::wheelStep(std::size_t i, float& revolutions, int& driven, float dt) {
    WheelComponent& w = wheels[i];
    WheelCollider* c = w.collider.get();
    if (!c) return;
    if (w.drive) {
        // In neutral, or braking in gear 0 or 1, the engine follows the throttle instead of the
        // wheel, so a braked wheel does not drag the revolutions down.
        if (NeutralGear)
            revolutions += carSetting.idleRPM * accel;
        else if (brake && currentGear <= 1)
            revolutions += accel * carSetting.idleRPM;
        else
            revolutions += c->rpm();
        ++driven;
    }
    // Braking comes before grip because it changes the slip that grip divides by, and before the
    // spin below because it may reset w.rotation.
    brakeWheel(i, w, *c);
    grip(*c);
    boost(dt);

    // One rpm is 6 degrees per second, so 100 rpm over 0.02 s adds 12 degrees. The steer angle
    // read below is still the previous step's; fixedUpdate sets the new one after all wheels.
    w.rotation = repeat(w.rotation + dt * c->rpm() * 360.0f / 60.0f, 360.0f);
    w.rotation2 = lerp(w.rotation2, c->steerAngle, 0.1f);
    if (Transform* visible = w.wheel.get()) visible->setLocalEulerAngles({w.rotation, w.rotation2, 0});

    groundWheel(i, w, *c, dt);
}

// Sets the wheel's brake torque and eases the car-wide slip toward a target for the situation;
// more slip means less grip. Rolling freely it tends to 1.5 up to speed 100, and above that to 1
// plus the steering amount.
void VehicleControl::brakeWheel(std::size_t i, WheelComponent& w, WheelCollider& c) {
    if (!brake && accel >= 0) {
        c.brakeTorque = accel == 0 || NeutralGear ? 1000.0f : 0.0f;
        if (speed <= 0)
            slip = lerp(slip, 0.01f, 0.02f);
        else if (speed <= 100)
            slip = lerp(slip, 1.5f, 0.02f);
        else
            slip = lerp(slip, std::abs(steer) + 1, 0.02f);
        // Remembers the angle of the last unbraked wheel; braked wheels are put back to it each
        // step, so they look locked.
        w_rotate = w.rotation;
        return;
    }
    // Braking with the throttle open (held at a light) brakes only the rear wheels; the front ones
    // keep whatever torque they had.
    if (!(accel < 0 || isRear(i))) return;
    // Throttle against the brake drives slip toward 5, faster with more accel, which loosens the
    // tyres as in a burnout.
    if (brake && accel > 0)
        slip = lerp(slip, 5, accel * 0.01f);
    else
        slip = lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
    wantedRPM = 0;
    c.brakeTorque = carSetting.brakePower;
    w.rotation = w_rotate;
}

void VehicleControl::grip(WheelCollider& c) const {
    // The divisor starts at 0; a floor keeps the first step's grip finite.
    const float stiffness = carSetting.stiffness / std::max(slip + slip2, 0.01f);
    c.forwardFriction.asymptoteValue = 5000 / kTyreNewtons;
    c.forwardFriction.extremumSlip = 2;
    c.forwardFriction.asymptoteSlip = 20;
    c.forwardFriction.stiffness = stiffness;
    c.sidewaysFriction.stiffness = stiffness;
    // The slip at peak side grip widens from 0.3 straight ahead to 1.3 at full lock.
    c.sidewaysFriction.extremumSlip = std::abs(steer) + 0.3f;
    // Feeds on its own last value, so it drifts over steps: above speed 50 it grows to 3, below 50
    // it shrinks to 1. At speed 40, a value of 2 becomes 1.6, then 1.28.
    c.sidewaysFriction.extremumValue = std::clamp(c.sidewaysFriction.extremumValue * speed / 50, 1.0f, 3.0f);
}

void VehicleControl::boost(float dt) {
    const CarSetting& cs = carSetting;
    engine::boostStep({shifmotor,
                       powerShift,
                       curTorque,
                       cs.carPower,
                       cs.shiftPower,
                       carSounds.nitro.get(),
                       {carParticles.shiftParticle1.get(), carParticles.shiftParticle2.get()}},
                      shift && currentGear >= 2 && speed > 50 && std::abs(steer) < 0.2f, dt);
}

void VehicleControl::groundWheel(std::size_t i, WheelComponent& w, WheelCollider& c, float dt) {
    Transform* visible = w.wheel.get();
    if (!visible) return;
    const Vec3 lp = visible->localPosition();
    float y = lp.y;
    WheelHit hit;
    if (!c.getGroundHit(hit)) {
        if (GameObject* p = Particle[i].get())
            if (auto* ps = p->getComponentInChildren<ParticleSystem>(true)) ps->stop();
        // Off the ground the visible wheel hangs one full suspension travel below its wake-up
        // height.
        y = w.startPos.y - carWheels.setting.Distance;
        // An airborne wheel pulls its car down, so a car off a kerb lands quickly.
        myRigidbody->addForce({0, -kAirborneDownForce, 0});
    } else {
        wheelParticles(i, w, hit, dt);
        // Dividing by the scale turns the world distance into local units; it takes x for all
        // axes, so the car must be scaled uniformly.
        const Vec3 up = transform().up() / transform().localScale().x;
        // The gap between tyre and ground. A wheel centre 0.5 above the contact with radius 0.4
        // gives 0.1, and the wheel drops by that much. The clamp keeps it from rising above its
        // wake-up height.
        const float d = glm::dot(visible->position() - hit.point, up) - c.radius;
        y = std::clamp(lp.y - d, -10.0f, w.pos_y);
    }
    visible->setLocalPosition({lp.x, y, lp.z});
}

void VehicleControl::wheelParticles(std::size_t i, WheelComponent& w, const WheelHit& hit, float dt) {
    const Template* prefab = carParticles.brakeParticlePerfab.get();
    if (!prefab) return;
    GameObject* holder =
        wheelfx::particleFor(Particle[i], *prefab, w.wheel->position(), transform(), setUpWheelSound);
    if (!holder) return;
    ParticleSystem* p = holder->getComponentInChildren<ParticleSystem>(true);
    AudioSource* s = holder->getComponent<AudioSource>();
    if (!p || !s) return;
    const std::string tag = hit.collider ? hit.collider->gameObject().tag() : std::string();
    wheelfx::groundStep(*p, *s, carSetting.hitGround, tag, {brake, accel, speed, hit.sidewaysSlip, isRear(i)},
                        0.2f, 0.3f, dt);
}

void VehicleControl::engineSound() {
    AudioSource* s = carSounds.IdleEngine.get();
    if (!s) return;
    const CarSetting& cs = carSetting;
    const float span = cs.shiftUpRPM - cs.idleRPM;
    // Pitch is 0.6 at idle and 1.1 at the shift-up point; with the defaults, 1500 rpm gives 0.85.
    // Equal idle and shift-up revolutions would divide by zero, so they fall back to 0.6.
    s->pitch = std::clamp(0.5f * (span != 0 ? (motorRPM - cs.idleRPM) / span : 0.0f) + 0.6f, 0.0f, 10.0f);
    s->volume = moveToward(s->volume, std::abs(accel) + 0.5f, 0.01f);
}
