#include "traffic/VehicleControl.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "traffic/AIVehicle.h"

void VehicleControl::ConnectWheel::describe(Fields& f) {
    f("frontWheelDrive", frontWheelDrive)("frontRight", frontRight)("frontLeft", frontLeft)(
        "backWheelDrive", backWheelDrive)("backRight", backRight)("backLeft", backLeft);
}

void VehicleControl::WheelSetting::describe(Fields& f) {
    f("Radius", Radius)("Weight", Weight)("Distance", Distance);
}

void VehicleControl::CarWheels::describe(Fields& f) { f("wheels", wheels)("setting", setting); }

void VehicleControl::CarLights::describe(Fields& f) {
    f("brakeLights", brakeLights)("reverseLights", reverseLights);
}

void VehicleControl::CarSounds::describe(Fields& f) {
    f("IdleEngine", IdleEngine)("crash", crash)("horn", horn)("nitro", nitro)("closeDoor", closeDoor)(
        "openDoor", openDoor);
}

void VehicleControl::CarParticles::describe(Fields& f) {
    f("brakeParticlePerfab", brakeParticlePerfab)("shiftParticle1", shiftParticle1)("shiftParticle2",
                                                                                    shiftParticle2);
}

void VehicleControl::HitGround::describe(Fields& f) {
    f("tag", tag)("grounded", grounded)("brakeSound", brakeSound)("groundSound", groundSound)("brakeColor",
                                                                                              brakeColor);
}

void VehicleControl::CarSetting::describe(Fields& f) {
    f("showNormalGizmos", showNormalGizmos)("carSteer", carSteer)("hitGround", hitGround)("springs", springs)(
        "dampers", dampers)("carPower", carPower)("shiftPower", shiftPower)("brakePower", brakePower)(
        "shiftCentre", shiftCentre)("maxSteerAngle", maxSteerAngle)("shiftDownRPM", shiftDownRPM)(
        "shiftUpRPM", shiftUpRPM)("idleRPM", idleRPM)("stiffness", stiffness)("automaticGear", automaticGear)(
        "gears", gears)("LimitBackwardSpeed", LimitBackwardSpeed)("LimitForwardSpeed", LimitForwardSpeed);
}

void VehicleControl::describe(Fields& f) {
    f("AIVScript", AIVScript)("carWheels", carWheels)("carLights", carLights)("carSounds", carSounds)(
        "carParticles", carParticles)("carSetting", carSetting)("steer", steer)("accel", accel)(
        "brake", brake)("shifmotor", shifmotor)("curTorque", curTorque)("powerShift", powerShift)(
        "shift", shift)("torque", torque)("speed", speed)("lastSpeed", lastSpeed)("shifting", shifting)(
        "carOff", carOff)("efficiencyTable", efficiencyTable)("efficiencyTableStep", efficiencyTableStep)(
        "Pitch", Pitch)("PitchDelay", PitchDelay)("shiftTime", shiftTime)("shiftDelay", shiftDelay)(
        "currentGear", currentGear)("NeutralGear", NeutralGear)("motorRPM", motorRPM)("Backward", Backward)(
        "wantedRPM", wantedRPM)("w_rotate", w_rotate)("slip", slip)("slip2", slip2)(
        "steerCurAngle", steerCurAngle)("myRigidbody", myRigidbody);
}

void VehicleControl::awake() {}

void VehicleControl::update() {}

void VehicleControl::fixedUpdate() {}

VehicleControl::WheelComponent VehicleControl::SetWheelComponent(Transform& wheel, float maxSteer, bool drive,
                                                                 float pos_y) {
    WheelComponent w;
    w.wheel = Ref<Transform>(&wheel, wheel.gameObject().liveness());
    w.maxSteer = maxSteer;
    w.drive = drive;
    w.pos_y = pos_y;
    return w;
}

void VehicleControl::ShiftUp() {}

void VehicleControl::ShiftDown() {}
