/*
 * Turns rider input into physics forces and a visible pose for a two-wheeled bike. At wake-up it
 * checks the required parts and builds the front and rear wheels; until that succeeds, the frame
 * step and the physics step both return at once. The physics step reads input, picks a gear,
 * brakes and places each wheel, and only then works out revolutions, torque and steering from the
 * results. The frame step uses the speed and steering angle left by the physics step to turn the
 * handlebar, lean the visible body and cancel the physics body's roll. A crash changes both paths:
 * the roll lock is lifted and the pose correction stops.
 */
#include "bike/BikeControl.h"

#include "bike/EngineModel.h"
#include "bike/WheelMount.h"
#include "bike/WheelSkidmarks.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "state/Constant.h"

#include <algorithm>
#include <cmath>

using namespace math;

void BikeControl::ConnectWheel::describe(Fields& f) {
    f("wheelFront", wheelFront)("wheelBack", wheelBack)("AxleFront", AxleFront)("AxleBack", AxleBack);
}

void BikeControl::WheelSetting::describe(Fields& f) {
    f("Radius", Radius)("Weight", Weight)("Distance", Distance);
}

void BikeControl::BikeWheels::describe(Fields& f) { f("wheels", wheels)("setting", setting); }

void BikeControl::BikeLights::describe(Fields& f) { f("brakeLights", brakeLights); }

void BikeControl::BikeSounds::describe(Fields& f) {
    f("IdleEngine", IdleEngine)("LowEngine", LowEngine)("HighEngine", HighEngine)("lowCrash", lowCrash)(
        "nitro", nitro)("switchGear", switchGear);
}

void BikeControl::BikeParticles::describe(Fields& f) {
    f("brakeParticlePrefab", brakeParticlePrefab)("shiftParticle1", shiftParticle1)("shiftParticle2",
                                                                                    shiftParticle2);
}

void BikeControl::BikeSetting::describe(Fields& f) {
    f("showNormalGizmos", showNormalGizmos)("hitGround", hitGround)("bikerMan", bikerMan)(
        "cameraSwitchView", cameraSwitchView)("MainBody", MainBody)("bikeSteer", bikeSteer)(
        "maxWheelie", maxWheelie)("speedWheelie", speedWheelie)("slipBrake", slipBrake)("springs", springs)(
        "dampers", dampers)("bikePower", bikePower)("shiftPower", shiftPower)("brakePower", brakePower)(
        "shiftCentre", shiftCentre)("maxSteerAngle", maxSteerAngle)("maxTurn", maxTurn)(
        "shiftDownRPM", shiftDownRPM)("shiftUpRPM", shiftUpRPM)("idleRPM", idleRPM)("stiffness", stiffness)(
        "automaticGear", automaticGear)("gears", gears)("LimitBackwardSpeed", LimitBackwardSpeed)(
        "LimitForwardSpeed", LimitForwardSpeed);
}

void BikeControl::describe(Fields& f) {
    f("controlMode", controlMode)("activeControl", activeControl)("bikeWheels", bikeWheels)("sounds", sounds)(
        "bikeLights", bikeLights)("bikeSounds", bikeSounds)("bikeParticles", bikeParticles)(
        "bikeSetting", bikeSetting)("grounded", grounded)("crash", crash)("steer", steer)("brake", brake)(
        "slip", slip)("accel", accel)("curTorque", curTorque)("powerShift", powerShift)(
        "efficiencyTable", efficiencyTable)("efficiencyTableStep", efficiencyTableStep)(
        "currentGear", currentGear)("NeutralGear", NeutralGear)("accelFwd", accelFwd)("accelBack", accelBack)(
        "steerAmount", steerAmount);
    // Only a read can bring in bad tuning, so in other modes the values pass through unchecked and
    // unchanged.
    if (f.mode() != Fields::Mode::Read) return;
    // Bad tuning falls back to the stock values, so the engine model never indexes an empty table.
    const BikeControl stock;
    if (bikeSetting.gears.empty()) {
        Log::error("{}: BikeControl bikeSetting.gears is empty; the stock gear table is used",
                   f.context().location());
        bikeSetting.gears = stock.bikeSetting.gears;
    }
    if (efficiencyTable.empty()) {
        Log::error("{}: BikeControl efficiencyTable is empty; the stock table is used",
                   f.context().location());
        efficiencyTable = stock.efficiencyTable;
    }
    // Written as a negated comparison so that NaN is replaced too; a plain "<= 0" test would let
    // it through.
    if (!(efficiencyTableStep > 0)) {
        Log::error("{}: BikeControl efficiencyTableStep must be above 0, got {}; 250 is used",
                   f.context().location(), efficiencyTableStep);
        efficiencyTableStep = 250;
    }
    if (controlMode != ControlMode::simple && controlMode != ControlMode::touch)
        Log::error(
            "{}: BikeControl controlMode {} is neither 1 (simple) nor 2 (touch); inputs stay as they are",
            f.context().location(), static_cast<int>(controlMode));
}

// Entry 0 of the stock table is -10, so in gear 0 the torque computed from this ratio turns
// negative and drives the bike backwards.
float BikeControl::gearRatio() const { return engine::gearRatio(bikeSetting.gears, currentGear); }

float BikeControl::efficiencyAt(float rpm) const {
    return engine::efficiencyAt(efficiencyTable, efficiencyTableStep, rpm);
}

// Gathers the parts and builds the wheels. The assembled flag is set on the last line, so an early
// return leaves update and fixedUpdate idle.
void BikeControl::awake() {
    if (bikeSetting.automaticGear) NeutralGear = false;
    myRigidbody = Ref<Rigidbody>::of(getComponent<Rigidbody>());
    // The handlebar's rest pose is kept because update sets the steering turn on top of it each
    // frame; building on the current pose would add up the turns.
    if (Transform* s = bikeSetting.bikeSteer.get()) SteerRotation = s->localRotation();

    const ConnectWheel& cw = bikeWheels.wheels;
    // Missing parts are collected first, so one log entry names them all instead of stopping at
    // the first.
    std::string missing;
    if (!myRigidbody) missing += " Rigidbody";
    if (!cw.wheelFront) missing += " wheelFront";
    if (!cw.wheelBack) missing += " wheelBack";
    if (!cw.AxleFront) missing += " AxleFront";
    if (!cw.AxleBack) missing += " AxleBack";
    if (!bikeSetting.MainBody) missing += " MainBody";
    if (!missing.empty()) {
        Log::error("BikeControl on \"{}\": missing{}; the bike stays parked", gameObject().name(), missing);
        return;
    }

    wheels.clear();
    // The order matters: index 0 is the front wheel, steered but not driven, and index 1 the rear,
    // driven with a steering limit of 0. The handlebar, the rear grip and the wheelie test all
    // rely on these indices.
    wheels.push_back(SetWheelComponent(*cw.wheelFront, *cw.AxleFront, false, bikeSetting.maxSteerAngle,
                                       cw.AxleFront->localPosition().y));
    wheels.push_back(SetWheelComponent(*cw.wheelBack, *cw.AxleBack, true, 0, cw.AxleBack->localPosition().y));

    for (WheelComponent& w : wheels) {
        Transform& holder = w.collider->transform();
        const Vec3 p = holder.localPosition();
        // Only the sideways offset is cleared, which keeps both wheels on one centre line even if
        // the visible wheels were placed slightly off it.
        holder.setLocalPosition({0, p.y, p.z});
    }
    const WheelSetting& ws = bikeWheels.setting;
    for (WheelComponent& w : wheels) {
        WheelCollider& c = *w.collider;
        wheelmount::fit(c, {ws.Distance, bikeSetting.springs, bikeSetting.dampers, ws.Radius, ws.Weight});
        c.forwardFriction.extremumSlip = 0.4f;
        c.forwardFriction.asymptoteSlip = 0.8f;
        c.forwardFriction.asymptoteValue = 0.5f;
        // This is the base grip. The front wheel keeps it, while fixedUpdate rewrites the rear
        // wheel's stiffness each step by dividing it by slip.
        c.forwardFriction.stiffness = bikeSetting.stiffness;
        c.sidewaysFriction.extremumSlip = 0.2f;
        c.sidewaysFriction.asymptoteSlip = 0.5f;
        c.sidewaysFriction.asymptoteValue = 0.75f;
        c.sidewaysFriction.stiffness = bikeSetting.stiffness;
    }
    // Seeds the recovery place, so a fall before the bike has ever stood on both wheels returns it
    // to its starting position.
    lastGroundPosition_ = transform().position();
    lastGroundYaw_ = transform().eulerAngles().y;
    assembled_ = true;
}

// Hangs a physics wheel for one visible wheel and records the rest state. startPos is the centre
// of the range in which groundWheel later moves the axle, so it must be taken before the axle
// moves.
BikeControl::WheelComponent BikeControl::SetWheelComponent(Transform& wheel, Transform& axle, bool drive,
                                                           float maxSteer, float /*pos_y*/) {
    WheelCollider& collider = wheelmount::hang(transform(), wheel);
    WheelComponent w;
    w.drive = drive;
    w.wheel = Ref<Transform>(&wheel, wheel.gameObject().liveness());
    w.axle = Ref<Transform>(&axle, axle.gameObject().liveness());
    w.collider = Ref<WheelCollider>::of(&collider);
    w.pos_y = collider.transform().localPosition().y;
    w.maxSteer = maxSteer;
    w.startPos = axle.localPosition();
    return w;
}

void BikeControl::start() {
    if (!Constant::MuteManager) Log::info("if++++++++++++++++++++++++++++++++++++++++++++++++");
}

void BikeControl::ShiftUp() {
    // The engine rules decide whether the shift happens; a refusal returns before the sound and
    // shiftTime are touched.
    if (!engine::shiftUp(
            {currentGear, NeutralGear, shiftDelay, bikeSetting.automaticGear, bikeSetting.gears.size()},
            clock().timeSinceLevelLoad()))
        return;
    if (AudioSource* s = bikeSounds.switchGear.get()) s->play();
    shiftTime = 1.0f;
}

// Works like ShiftUp but leaves 2 in shiftTime where an upshift leaves 1.
void BikeControl::ShiftDown() {
    if (!engine::shiftDown(
            {currentGear, NeutralGear, shiftDelay, bikeSetting.automaticGear, bikeSetting.gears.size()},
            clock().timeSinceLevelLoad()))
        return;
    if (AudioSource* s = bikeSounds.switchGear.get()) s->play();
    shiftTime = 2.0f;
}

void BikeControl::update() {
    if (!assembled_) return;
    const float dt = clock().deltaTime();
    const BikeSetting& bs = bikeSetting;

    // Manual gearbox only; with automatic gears, fixedUpdate does the shifting through the same
    // two methods.
    if (activeControl && !bs.automaticGear) {
        if (InputSystem* input = runtime().system<InputSystem>()) {
            if (input->getKeyDown(KeyCode::PageUp)) ShiftUp();
            if (input->getKeyDown(KeyCode::PageDown)) ShiftDown();
        }
    }

    // The lean follows the eased steering and grows with speed up to 100. With stock values, full
    // right steer settles steer2 at -30; at speed 50 the lean target is -30 * 1.5 * 0.5 = -22.5
    // degrees, from 100 on it is -45, and at a standstill it is 0.
    steer2 = lerpAngle(steer2, -steer * bs.maxSteerAngle, dt * 10);
    MotorRotation =
        lerpAngle(MotorRotation, steer2 * bs.maxTurn * std::clamp(speed / 100, 0.0f, 1.0f), dt * 5);

    // Takes the physics wheel's actual angle rather than the steer input, so the handlebar also
    // shows the smaller lock used at speed.
    if (Transform* s = bs.bikeSteer.get())
        s->setLocalRotation(
            SteerRotation *
            glm::angleAxis(wheels[0].collider ? wheels[0].collider->steerAngle * math::kDeg2Rad : 0.0f,
                           Vec3(0, 1, 0)));

    if (!bs.MainBody) return;
    Transform& body = *bs.MainBody;
    // After a crash the visible body sits square on the physics body and no roll correction is
    // made, which leaves the physics free to tumble the bike.
    if (crash) {
        body.setLocalRotation(Quat(1, 0, 0, 0));
        Wheelie = 0;
        return;
    }

    // The pose the body takes at the next step: an interpolated transform lags it, and a reset
    // made earlier this frame (key G) is pending there; the correction must build on it.
    Rigidbody* rb = myRigidbody.get();
    const Quat pose = rb ? rb->nextRotation() : transform().rotation();
    // The correction aims at the nearer of upright and upside down. A roll of 10 gives a target of
    // 0 and a turn of -10; a roll of 170 gives a target of 180 and a turn of +10.
    const float roll = math::toEuler(pose).z;
    flipRotate = roll > 90 && roll < 270 ? 180.0f : 0.0f;

    // The clamp comes before this frame's change, so a rise can pass the limit until the next
    // frame. When not shifting, the wheelie falls at 2.6 times speedWheelie: 78 degrees a second
    // with stock values, about half a second from the full 40.
    Wheelie = std::clamp(Wheelie, 0.0f, bs.maxWheelie);
    if (shifting)
        Wheelie += bs.speedWheelie * dt / (speed / 50);
    else
        Wheelie = moveToward(Wheelie, 0, bs.speedWheelie * 2 * dt * 1.3f);

    const float z = roll;
    // The wheelie and the lean go to the visible body only; the physics body gets just the roll
    // correction below, so its wheels and contacts are not tilted by the effect.
    deltaRotation1 = math::fromEuler({-Wheelie, 0, MotorRotation + flipRotate - z});
    deltaRotation2 = math::fromEuler({0, 0, flipRotate - z});

    if (rb) rb->moveRotation(pose * deltaRotation2);
    body.setLocalRotation(deltaRotation1);
}

// Fills accel, steer, brake and shift for this step. Touch mode sets only accel and steer here, so
// brake and shift keep what was last written to them.
void BikeControl::readInputs() {
    if (!activeControl) {
        accel = 0;
        steer = 0;
        shift = false;
        brake = false;
    } else if (controlMode == ControlMode::touch) {
        // Forward wins when both on-screen pedals are pressed.
        accel = accelFwd != 0 ? accelFwd : accelBack;
        // Steering moves a fixed amount per call, not per second: from centre to full lock takes
        // 15 steps here and about ten in simple mode.
        steer = moveToward(steer, steerAmount, 0.07f);
    } else if (controlMode == ControlMode::simple) {
        // Cleared before the early exits below, so a crash or a missing input system cannot leave
        // the throttle or brake held from an earlier step.
        accel = 0;
        shift = false;
        brake = false;
        if (crash) {
            steer = 0;
            return;
        }
        InputSystem* input = runtime().system<InputSystem>();
        if (!input) return;
        steer = moveToward(steer, input->getAxis("Horizontal"), 0.1f);
        accel = input->getAxis("Vertical");
        brake = input->getButton("Jump");
        shift = input->getKey(KeyCode::LeftShift) || input->getKey(KeyCode::RightShift);
    }
}

void BikeControl::fixedUpdate() {
    if (!assembled_ || !myRigidbody) return;
    Rigidbody& rb = *myRigidbody;
    const BikeSetting& bs = bikeSetting;
    const float dt = clock().deltaTime();

    // A length has no sign, so reversing also gives a positive speed; the gear tells the
    // direction. 10 m/s reads as 27.
    speed = glm::length(rb.velocity()) * 2.7f;

    if (crash) {
        rb.setConstraints(RigidbodyConstraints::None);
        if (rb.centerOfMass() != Vec3(0)) rb.setCenterOfMass(Vec3(0));
    } else {
        rb.setConstraints(RigidbodyConstraints::FreezeRotationZ);
        // groundWheel raises the centre of mass while the bike is airborne, so it is put back at
        // the start of each step.
        if (rb.centerOfMass() != bs.shiftCentre) rb.setCenterOfMass(bs.shiftCentre);
    }

    readInputs();
    updateBrakeLights();

    if (bs.automaticGear) {
        // motorRPM is still the previous step's value here; it is recomputed after the wheel loop.
        const engine::AutoShift gear = engine::automaticShift(
            {currentGear, accel, speed, motorRPM, brake, bs.shiftUpRPM, bs.shiftDownRPM, 1});
        if (gear == engine::AutoShift::up) ShiftUp();
        if (gear == engine::AutoShift::down) ShiftDown();
    }

    // Backward latches once the bike has almost stopped in gear 0 and holds until another gear is
    // engaged.
    if (speed < 1) Backward = true;
    if (currentGear != 0) Backward = false;
    // In reverse the back input becomes positive throttle, so it drives through gear 0's negative
    // ratio instead of braking. The stock ratio of -10 allows this below speed 100. It comes after
    // the automatic shift, which needs the rider's own sign.
    if (currentGear == 0 && Backward && !bs.gears.empty() && speed < bs.gears[0] * -10) accel = -accel;

    // Blends a tenth of the new demand with nine tenths of the old. Full throttle from 0 gives
    // 550, then 1045, and approaches 5500; the braking branch below resets it to 0.
    wantedRPM = 5500 * accel * 0.1f + wantedRPM * 0.9f;
    float revolutions = 0;
    int driven = 0;

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelComponent& w = wheels[i];
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        if (w.drive) {
            // In neutral, or with the brake held in gear 0 or 1, the throttle sets the revolutions
            // instead of the wheel. Full throttle in neutral counts as 1400 with the stock idle of
            // 700.
            if (NeutralGear)
                revolutions += 2 * bs.idleRPM * accel;
            else if (brake && currentGear <= 1)
                revolutions += accel * bs.idleRPM;
            else
                revolutions += c->rpm();
            ++driven;
        }

        // A crash swaps the suspended physics wheel for the visible wheel's own collider, so the
        // lying bike touches the ground with a solid shape.
        c->setEnabled(!crash);
        if (Transform* visible = w.wheel.get())
            if (Collider* own = visible->gameObject().getComponent<Collider>()) own->setEnabled(crash);

        // Coasting without throttle still brakes with 3000, so the bike rolls to a stop. In the
        // other branch a negative accel brakes both wheels, while the brake alone reaches only the
        // rear one.
        if (!brake && accel >= 0) {
            c->brakeTorque = accel == 0 ? 3000.0f : 0.0f;
            slip = lerp(slip, 1, 0.02f);
            // Remembers the angle from before this step's spin. While braking, the rotation is
            // reset to it each step, so the visible wheel looks locked instead of rolling on.
            w_rotate = w.rotation;
        } else if (accel < 0 || (brake && i == 1)) {
            // Only brake and throttle together raise slip towards slipBrake, faster with more
            // throttle. Otherwise it eases back to 1, ten times more slowly while the bike is
            // still moving, so a slide fades gradually.
            if (brake && accel > 0)
                slip = lerp(slip, bs.slipBrake, accel * 0.01f);
            else
                slip = lerp(slip, 1, speed > 1 ? 0.002f : 0.02f);
            wantedRPM = 0;
            c->brakeTorque = bs.brakePower;
            w.rotation = w_rotate;
        }

        if (i == 1) {
            // Higher slip means less rear grip: with stock values a slip of 3 cuts the stiffness
            // from 1 to about 0.33, which lets the tail slide out.
            c->forwardFriction.stiffness = bs.stiffness / slip;
            c->sidewaysFriction.stiffness = bs.stiffness / slip;
        }

        boost(dt);

        // Converts revolutions per minute to degrees: 60 rpm over 0.02 seconds adds 7.2. Wrapping
        // at 360 keeps the angle small.
        w.rotation = repeat(w.rotation + dt * c->rpm() * 360.0f / 60.0f, 360.0f);
        if (Transform* visible = w.wheel.get())
            visible->setLocalRotation(math::fromEuler({w.rotation, 0, 0}));

        groundWheel(i, dt);
    }

    // Saved only while both wheels stand, so the recovery place is never in mid-air. Only the yaw
    // is kept, which makes the bike come back upright.
    if (!crash && standing()) {
        lastGroundPosition_ = rb.position();
        lastGroundYaw_ = math::toEuler(rb.rotation()).y;
    }

    motorRPM = engine::followWheels(motorRPM, revolutions, driven, gearRatio());

    // Must follow the motorRPM update, as the efficiency depends on it. With stock values, gear 1
    // at efficiency 1 gives 100 * 9 * 1 = 900.
    const float torque = curTorque * gearRatio() * efficiencyAt(motorRPM);

    // A second loop is needed because the torque depends on the revolutions gathered from the
    // whole first loop.
    for (WheelComponent& w : wheels) {
        WheelCollider* c = w.collider.get();
        if (!c) continue;
        if (w.drive)
            engine::driveWheel(*c, {wantedRPM, brake, accel, NeutralGear, speed, currentGear,
                                    bs.LimitForwardSpeed, bs.LimitBackwardSpeed, torque});
        // The lock narrows with speed. With the stock 30 degrees, the full angle holds up to speed
        // 30 and drops to 10 degrees at 90; the rear wheel's limit of 0 keeps it straight.
        c->steerAngle = steer * w.maxSteer / std::clamp(speed / bs.maxSteerAngle, 1.0f, bs.maxSteerAngle);
    }

    engineSound();
}

bool BikeControl::standing() const {
    // Suspension travel plus radius plus a 0.1 margin: 0.6 metres with stock values.
    const float reach = bikeWheels.setting.Distance + bikeWheels.setting.Radius + 0.1f;
    return std::all_of(wheels.begin(), wheels.end(), [&](const WheelComponent& w) {
        WheelHit hit;
        // The contact is the last step's; a bike moved since (a reset, a teleport) is not standing there.
        return w.collider && w.collider->getGroundHit(hit) &&
               glm::length(w.collider->transform().position() - hit.point) < reach;
    });
}

void BikeControl::onFellOutOfWorld(Rigidbody& body) {
    // A little above the ground it stood on, so the suspension settles it rather than the floor.
    body.teleport(lastGroundPosition_ + Vec3(0, 0.05f, 0), math::fromEuler({0, lastGroundYaw_, 0}));
    // Cleared here because update may read speed for the lean before the next physics step
    // measures it again.
    speed = 0;
    Log::info("{} fell out of the world; put back where it last stood", gameObject().name());
}

// Moves one axle to match the suspension and sets the ground state. Both wheels write grounded, so
// with both axles present the rear wheel, handled last, decides its value after the step.
void BikeControl::groundWheel(std::size_t i, float dt) {
    WheelComponent& w = wheels[i];
    WheelCollider& c = *w.collider;
    Rigidbody& rb = *myRigidbody;
    Transform* axle = w.axle.get();
    if (!axle) return;
    const Vec3 lp = axle->localPosition();
    const float travel = bikeWheels.setting.Distance;
    WheelHit hit;
    const bool touching = c.getGroundHit(hit);
    float y = lp.y;
    // An airborne wheel keeps its open mark trail; it joins up again on landing.
    WheelSkidmarks* marks = c.getComponent<WheelSkidmarks>();
    // During a wheelie the front wheel is treated as airborne even if its physics wheel still
    // touches, because only the visible body is raised.
    if (!touching || (i == 0 && Wheelie != 0)) {
        grounded = false;
        if (marks) marks->setEnabled(false);
        if (GameObject* p = Particle[i].get())
            if (auto* ps = p->getComponentInChildren<ParticleSystem>(true)) ps->stop();
        // An airborne wheel hangs at the bottom of its travel.
        y = w.startPos.y - travel;
        const bool anyDown = std::any_of(wheels.begin(), wheels.end(), [](const WheelComponent& other) {
            return other.collider && other.collider->isGrounded();
        });
        // With no wheel down, a raised centre of mass, light angular damping and an extra downward
        // force take over. One wheel on the ground is enough to prevent this.
        if (!anyDown) {
            if (rb.centerOfMass() != Vec3(0, 0.2f, 0)) rb.setCenterOfMass({0, 0.2f, 0});
            rb.setAngularDrag(1);
            rb.addForce({0, -10000, 0});
        }
    } else {
        wheelParticles(i, w, hit.sidewaysSlip, hit.collider, dt);
        const Vec3 wheelPos = w.wheel ? w.wheel->position() : c.transform().position();
        // The gap between tyre and ground along the bike's up axis. With the wheel centre 0.35
        // above the contact and a radius of 0.3, d is 0.05 and the axle drops by that much; the
        // clamp holds it within the travel on either side of its rest height.
        const float d = glm::dot(wheelPos - hit.point, transform().up()) - c.radius;
        y = std::clamp(lp.y - d, w.startPos.y - travel, w.startPos.y + travel);
        // Strong damping steadies the bike on the ground; a crashed one gets none, so it can
        // tumble.
        rb.setAngularDrag(crash ? 0.0f : 10.0f);
        grounded = true;
        if (marks) marks->setEnabled(true);
    }
    axle->setLocalPosition({lp.x, y, lp.z});
}
