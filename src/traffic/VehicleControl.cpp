/*
 * Assembles a car's four wheels from its settings and keeps its sounds, gear state and driver
 * component in step. awake() finds the parts, hangs and tunes a collider per wheel and sets
 * assembled_ last; update() does nothing without that flag. From then on update() acts on the
 * driver's vehicleStatus: it mutes or unmutes the sounds, marks whether the AI is active, and for
 * a player's car copies the gear state to the driver and reads the shift keys. ShiftUp() and
 * ShiftDown() leave the gear rules to the engine model.
 */
#include "traffic/VehicleControl.h"

#include "bike/EngineModel.h"
#include "bike/WheelMount.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"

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

void VehicleControl::CarSetting::describe(Fields& f) {
    f("showNormalGizmos", showNormalGizmos)("carSteer", carSteer)("hitGround", hitGround)("springs", springs)(
        "dampers", dampers)("carPower", carPower)("shiftPower", shiftPower)("brakePower", brakePower)(
        "shiftCentre", shiftCentre)("maxSteerAngle", maxSteerAngle)("shiftDownRPM", shiftDownRPM)(
        "shiftUpRPM", shiftUpRPM)("idleRPM", idleRPM)("stiffness", stiffness)("automaticGear", automaticGear)(
        "gears", gears)("LimitBackwardSpeed", LimitBackwardSpeed)("LimitForwardSpeed", LimitForwardSpeed);
}

void VehicleControl::describe(Fields& f) {
    // Lists running state such as motorRPM and shiftDelay beside the settings. AIVScript and
    // myRigidbody are listed too, but awake() overwrites both with what it finds on this object.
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

void VehicleControl::awake() {
    AIVScript = Ref<AIVehicle>::of(getComponent<AIVehicle>());
    myRigidbody = Ref<Rigidbody>::of(getComponent<Rigidbody>());
    const ConnectWheel& cw = carWheels.wheels;
    // Collects all missing parts first, so that one error names them together. Each name brings
    // its own leading space: without a body and a back left wheel the text reads "missing
    // Rigidbody backLeft".
    std::string missing;
    if (!AIVScript) missing += " AIVehicle";
    if (!myRigidbody) missing += " Rigidbody";
    if (!cw.frontRight) missing += " frontRight";
    if (!cw.frontLeft) missing += " frontLeft";
    if (!cw.backRight) missing += " backRight";
    if (!cw.backLeft) missing += " backLeft";
    if (!missing.empty()) {
        Log::error("VehicleControl on \"{}\": missing{}; the car stays still", gameObject().name(), missing);
        // Leaving here protects the dereferences below, and assembled_ is not set on this path.
        return;
    }

    AIVehicle& driver = *AIVScript;
    // A car without a horn sound of its own leaves the driver's horn as it is.
    if (carSounds.horn) driver.horn = carSounds.horn;
    if (driver.vehicleStatus == VehicleStatus::EmptyOff) {
        // Remembers that the car began switched off, so that update() can unmute its sounds once
        // the status changes.
        carOff = true;
        for (const auto* lights : {&carLights.brakeLights, &carLights.reverseLights})
            for (const Ref<Light>& l : *lights)
                if (Light* light = l.get()) {
                    light->intensity = 0;
                    light->setEnabled(false);
                }
    } else {
        carOff = false;
    }
    // An automatic gearbox does not start in neutral; a manual one keeps the value it has.
    if (carSetting.automaticGear) NeutralGear = false;

    const float steerMax = carSetting.maxSteerAngle;
    // Emptied first, so the list holds exactly four entries in the order front right, front left,
    // back right, back left. Only the front pair gets the steering limit; the back pair gets 0 and
    // so has no steering range. Drive is chosen per axle.
    wheels.clear();
    wheels.push_back(SetWheelComponent(*cw.frontRight, steerMax, cw.frontWheelDrive, 0));
    wheels.push_back(SetWheelComponent(*cw.frontLeft, steerMax, cw.frontWheelDrive, 0));
    wheels.push_back(SetWheelComponent(*cw.backRight, 0, cw.backWheelDrive, 0));
    wheels.push_back(SetWheelComponent(*cw.backLeft, 0, cw.backWheelDrive, 0));

    // Takes the angles that carSteer has at this moment; without a carSteer, steerCurAngle keeps
    // its value.
    if (Transform* s = carSetting.carSteer.get()) steerCurAngle = s->localEulerAngles();

    const WheelSetting& ws = carWheels.setting;
    for (WheelComponent& w : wheels) {
        WheelCollider& c = *w.collider;
        // One WheelSetting serves all four wheels, so front and back share radius, weight, travel
        // and springs.
        wheelmount::fit(c, {ws.Distance, carSetting.springs, carSetting.dampers, ws.Radius, ws.Weight});
        c.forwardFriction.extremumSlip = 2;
        c.forwardFriction.asymptoteSlip = 20;
        // Both asymptote values are divided by the same kTyreNewtons, which makes the sideways one
        // 1.5 times the forward one (7500 against 5000). The sideways extremumSlip is not set here
        // and stays as the collider has it.
        c.forwardFriction.asymptoteValue = 5000 / kTyreNewtons;
        c.forwardFriction.stiffness = carSetting.stiffness;
        c.sidewaysFriction.asymptoteSlip = 2;
        c.sidewaysFriction.asymptoteValue = 7500 / kTyreNewtons;
        c.sidewaysFriction.stiffness = carSetting.stiffness;
    }
    // Set only after the wheels are hung and tuned, so update() does not run on a half-built car.
    assembled_ = true;
}

// Hangs a collider for the wheel under this car's transform and records both in one entry. pos_y
// and startPos come from the collider's local position after hanging, not from the visible
// wheel's.
VehicleControl::WheelComponent VehicleControl::SetWheelComponent(Transform& wheel, float maxSteer, bool drive,
                                                                 float /*pos_y*/) {
    WheelCollider& collider = wheelmount::hang(transform(), wheel);
    WheelComponent w;
    // Built with the liveness of the wheel's own game object, since a Transform reference has to
    // follow the life of the object that owns it.
    w.wheel = Ref<Transform>(&wheel, wheel.gameObject().liveness());
    w.collider = Ref<WheelCollider>::of(&collider);
    w.maxSteer = maxSteer;
    w.drive = drive;
    w.pos_y = collider.transform().localPosition().y;
    w.startPos = collider.transform().localPosition();
    return w;
}

void VehicleControl::update() {
    if (!assembled_ || !AIVScript) return;
    AIVehicle& driver = *AIVScript;
    // Both sounds are optional, hence the null checks below.
    AudioSource* engine = carSounds.IdleEngine.get();
    AudioSource* nitro = carSounds.nitro.get();
    if (driver.vehicleStatus == VehicleStatus::EmptyOff) {
        if (engine) engine->mute = true;
        if (nitro) nitro->mute = true;
    } else if (carOff) {
        if (engine) engine->mute = false;
        if (nitro) nitro->mute = false;
        // Cleared so that the unmuting happens once and later updates leave the mute flags alone.
        carOff = false;
    }

    if (driver.vehicleStatus == VehicleStatus::AI) {
        driver.AIActive = true;
        // An AI car stops here: its driver gets no gear state from this component, and the shift
        // keys do not affect it.
        return;
    }
    // Reached by player cars and by parked ones alike; the next line lets only the player's go on.
    driver.AIActive = false;
    if (driver.vehicleStatus != VehicleStatus::Player) return;
    // Copied before the keys are read, so a gear changed below reaches the driver at the next
    // update.
    driver.automaticGear = carSetting.automaticGear;
    driver.neutralGear = NeutralGear;
    driver.currentGear = currentGear;
    driver.motorRPM = motorRPM;
    driver.powerShift = powerShift;
    // With an automatic gearbox the Page Up and Page Down keys are ignored.
    if (carSetting.automaticGear) return;
    if (InputSystem* input = runtime().system<InputSystem>()) {
        if (input->getKeyDown(KeyCode::PageUp)) ShiftUp();
        if (input->getKeyDown(KeyCode::PageDown)) ShiftDown();
    }
}

// The engine model decides from the gear state and the level time whether the shift happens. Only
// when it reports success is shiftTime set to 1.5; a refused shift leaves it alone.
void VehicleControl::ShiftUp() {
    if (engine::shiftUp(
            {currentGear, NeutralGear, shiftDelay, carSetting.automaticGear, carSetting.gears.size()},
            clock().timeSinceLevelLoad()))
        shiftTime = 1.5f;
}

// Works like ShiftUp(), but a successful shift sets shiftTime to 2.0.
void VehicleControl::ShiftDown() {
    if (engine::shiftDown(
            {currentGear, NeutralGear, shiftDelay, carSetting.automaticGear, carSetting.gears.size()},
            clock().timeSinceLevelLoad()))
        shiftTime = 2.0f;
}
