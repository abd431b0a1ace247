/*
 * Keeps a camera on the bike that `target` names, and links that bike to its dashboard and
 * controls. Each update fetches the bike's components again, handles the keys, refreshes the
 * dashboard and places the camera last, so the picture uses that frame's view choice. lateUpdate
 * then writes the steering from the wheel or the tilt, over whatever BikeSteer set, while the
 * flags in Constant ask for it. Handlers that drive the bike go through followed(), because they
 * may run before the first update.
 */
#include "bike/BikeCamera.h"

#include "bike/BikeControl.h"
#include "bike/PoliceLights.h"
#include "bike/SteeringWheel.h"
#include "bike/TiltSource.h"
#include "menus/AudioManager.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <cmath>

using namespace math;

void BikeCamera::BikeUIClass::describe(Fields& f) {
    f("tachometerNeedle", tachometerNeedle)("barShiftGUI", barShiftGUI)("speedText", speedText)("GearText",
                                                                                                GearText);
}

void BikeCamera::describe(Fields& f) {
    f("target", target)("BikerMan", BikerMan)("Rain", Rain)("smooth", smooth)("distance", distance)(
        "height", height)("Angle", Angle)("cameraSwitchView", cameraSwitchView)("BikeUI", BikeUI)(
        "lineOfSightMask", lineOfSightMask)("_steeringWheel", _steeringWheel)("sensitivity", sensitivity)(
        "Switch", Switch)("tiltSource", tiltSource);
    f.handler("BikeAccelForward", &BikeCamera::BikeAccelForward)
        .handler("BikeAccelBack", &BikeCamera::BikeAccelBack)
        .handler("BikeSteer", &BikeCamera::BikeSteer)
        .handler("BikeHandBrake", &BikeCamera::BikeHandBrake)
        .handler("BikeShift", &BikeCamera::BikeShift)
        .handler("RestBike", &BikeCamera::RestBike)
        .handler("PoliceLightSwitch", &BikeCamera::PoliceLightSwitch)
        .handler("CameraSwitch", &BikeCamera::CameraSwitch)
        .handler("wait", &BikeCamera::wait);
}

// The bike's own settings replace the camera's view list and rider. This happens only here, so
// code that changes `target` later has to set those two itself.
void BikeCamera::start() {
    Transform* t = target.get();
    if (!t) return;
    bikeScript = Ref<BikeControl>::of(t->gameObject().getComponent<BikeControl>());
    myRigidbody = Ref<Rigidbody>::of(t->gameObject().getComponent<Rigidbody>());
    if (BikeControl* b = bikeScript.get()) {
        cameraSwitchView = b->bikeSetting.cameraSwitchView;
        BikerMan = b->bikeSetting.bikerMan;
    }
}

void BikeCamera::update() {
    Transform* t = target.get();
    if (!t) return;
    const float dt = clock().deltaTime();
    // Fetched anew each frame, so a changed `target` is followed from the next update on.
    bikeScript = Ref<BikeControl>::of(t->gameObject().getComponent<BikeControl>());
    myRigidbody = Ref<Rigidbody>::of(t->gameObject().getComponent<Rigidbody>());

    InputSystem* input = runtime().system<InputSystem>();
    if (input && input->getKeyDown(KeyCode::G)) RestBike();
    if (input && input->getKeyDown(KeyCode::R)) runtime().loadScene(scene().name());
    if (input && input->getKeyDown(KeyCode::E)) PoliceLightSwitch();

    // moveToward stops at exactly 0, which the != 0 tests here and in RestBike rely on.
    if (restTime != 0) restTime = moveToward(restTime, 0, dt);

    ShowBikeUI();

    const float speed = bikeScript ? bikeScript->speed : 0.0f;
    // The view widens with speed: 60 degrees at rest, 75 at a speed of 150, and 90 from 300 up.
    if (Camera* cam = getComponent<Camera>()) cam->fieldOfView = std::clamp(speed / 10 + 60, 60.0f, 90.0f);

    if (input && input->getKeyDown(KeyCode::C)) CameraSwitch();

    placeCamera(dt);
}

// Three cases, first match wins: a crash, a fixed view, the view from behind. It dereferences
// `target` unchecked, so call it only after the null test in update.
void BikeCamera::placeCamera(float dt) {
    Transform& self = transform();
    Transform& t = *target;
    BikeControl* bike = bikeScript.get();
    // After a crash the camera stays where it is and only turns to watch the rider.
    if (bike && bike->crash) {
        if (Transform* rider = BikerMan.get()) self.lookAt(rider->position());
        return;
    }
    // Switch 0 is the view from behind and n stands for list entry n - 1. An index past the list
    // or an empty entry falls through to the view from behind.
    if (Switch >= 1 && Switch - 1 < static_cast<int>(cameraSwitchView.size()) &&
        cameraSwitchView[Switch - 1]) {
        Transform& view = *cameraSwitchView[static_cast<std::size_t>(Switch - 1)];
        self.setPosition(view.position());
        // The position jumps at once while the rotation eases: a 0.01 s frame covers half the
        // remaining turn, and frames of 0.02 s or longer cover all of it.
        self.setRotation(glm::slerp(self.rotation(), view.rotation(), std::min(1.0f, dt * 50)));
        return;
    }
    // yVelocity carries the damping from frame to frame, so it has to be a field. Only the heading
    // is smoothed; pitch is fixed at Angle and roll at 0.
    const float yaw = smoothDampAngle(self.eulerAngles().y, t.eulerAngles().y, yVelocity, smooth, dt);
    self.setEulerAngles({Angle, yaw, 0});
    const Vec3 pivot = t.position() + Vec3(0, height, 0);
    // Read from the rotation just set, so that line must come first. The vector has length 1,
    // which lets the ray's distance serve directly as the offset from the pivot.
    const Vec3 back = self.rotation() * Vec3(0, 0, -1);
    self.setPosition(pivot + back * AdjustLineOfSight(pivot, back));
}

// With both flags on, the tilt is written last and wins over the wheel.
void BikeCamera::lateUpdate() {
    BikeControl* bike = bikeScript.get();
    if (!target || !bike) return;
    if (Constant::Steer)
        if (SteeringWheel* wheel = _steeringWheel.get()) bike->steerAmount = wheel->GetClampedValue();
    if (Constant::Accel) {
        InputSystem* input = runtime().system<InputSystem>();
        // While the gamepad was used last, its stick steers (the HUD keys write it) and the tilt waits.
        TiltSource* tilt = tiltSource.get();
        // Without a TiltSource the raw acceleration steers. With one that reports another kind of
        // steering, steerAmount is left as it was.
        if (input && (!tilt || tilt->steering() == TiltSource::Steering::tilt)) {
            const float x = tilt ? tilt->sideways() : input->acceleration().x;
            bike->steerAmount = x * sensitivity;
        }
    }
}

void BikeCamera::ShowBikeUI() {
    BikeControl* bike = bikeScript.get();
    if (!bike) return;
    const float s = bike->speed;
    gearst = bike->currentGear;
    if (Text* t = BikeUI.speedText.get()) t->setText(std::to_string(static_cast<int>(s)));
    if (Text* g = BikeUI.GearText.get()) {
        const Color green{0, 1, 0, 1}, red{1, 0, 0, 1};
        // With automatic gears, a speed of 1 or less shows N whatever the gear, and R needs gear 0
        // while moving. With manual gears speed plays no part, and the neutral flag is tested
        // before the gear number.
        if (bike->bikeSetting.automaticGear) {
            if (gearst >= 1 && s > 1)
                g->setColor(green), g->setText(std::to_string(gearst));
            else if (s > 1)
                g->setColor(red), g->setText("R");
            else
                g->setColor(Color::white()), g->setText("N");
        } else {
            if (bike->NeutralGear)
                g->setColor(Color::white()), g->setText("N");
            else if (bike->currentGear == 0)
                g->setColor(red), g->setText("R");
            else
                g->setColor(green), g->setText(std::to_string(gearst));
        }
    }
    // 0 rpm gives -175, 3500 gives 0, and from 5300 up the needle rests at 90. The sign is turned
    // round when the angle is applied.
    thisAngle = std::clamp(bike->motorRPM / 20 - 175, -180.0f, 90.0f);
    if (Image* needle = BikeUI.tachometerNeedle.get())
        needle->transform().setLocalEulerAngles({0, 0, -thisAngle});
    // powerShift acts as a percentage: 50 draws the bar at half its width.
    if (Image* bar = BikeUI.barShiftGUI.get()) bar->transform().setLocalScale({bike->powerShift / 100, 1, 1});
}

// Frees a stuck bike: pushes it up, levels it and shifts it by 2 along x and z in its parent's
// space. It then refuses to run again for 2 seconds. A call that finds no body or target returns
// before that wait is set.
void BikeCamera::RestBike() {
    if (restTime != 0) return;
    Rigidbody* rb = myRigidbody.get();
    Transform* t = target.get();
    if (!rb || !t) return;
    rb->addForce({0, 500000, 0});
    // Keeps only a heading, and takes it from the camera, not from the bike.
    rb->moveRotation(math::fromEuler({0, transform().eulerAngles().y, 0}));
    t->setLocalPosition(t->localPosition() + Vec3(2, 0, 2));
    restTime = 2.0f;
}

void BikeCamera::PoliceLightSwitch() {
    Transform* t = target.get();
    PoliceLights* lights = t ? t->gameObject().getComponent<PoliceLights>() : nullptr;
    if (!lights) return;
    // Flips between 0 and 1. It is reached only when the bike has lights, so the value doesn't
    // drift from what they show.
    PLValue = PLValue + 1 > 1 ? 0 : PLValue + 1;
    lights->activeLight = PLValue == 1;
}

void BikeCamera::CameraSwitch() {
    ++Switch;
    // With two views the sequence is 0, 1, 2, 0; with an empty list it stays at 0.
    if (Switch > static_cast<int>(cameraSwitchView.size())) Switch = 0;
}

// Returns how far back the camera may sit: the distance to the first solid thing on the ray, or
// the full `distance` if nothing is hit. A mask of 0 turns the test off. `direction` must have
// length 1.
float BikeCamera::AdjustLineOfSight(const Vec3& from, const Vec3& direction) {
    PhysicsSystem* physics = runtime().system<PhysicsSystem>();
    if (!physics || lineOfSightMask == 0) return distance;
    if (auto hit = physics->raycast(from, direction, distance, lineOfSightMask, QueryTriggers::Ignore))
        return hit->distance;
    return distance;
}

void BikeCamera::BikeAccelForward(float amount) {
    // Any call releases the brake, even one with amount 0; BikeAccelBack leaves the brake alone.
    if (BikeControl* b = followed()) b->accelFwd = amount, b->brake = false;
}

void BikeCamera::BikeAccelBack(float amount) {
    if (BikeControl* b = followed()) b->accelBack = amount;
}

void BikeCamera::BikeSteer(float amount) {
    if (BikeControl* b = followed()) b->steerAmount = amount;
}

BikeControl* BikeCamera::followed() {
    // A button may act before the first frame has looked the bike up.
    if (!bikeScript && target)
        bikeScript = Ref<BikeControl>::of(target->gameObject().getComponent<BikeControl>());
    // Still null when there is no target or it carries no BikeControl, so callers have to test the
    // result.
    return bikeScript.get();
}

void BikeCamera::BikeHandBrake(bool HBrakeing) {
    BikeControl* b = followed();
    if (!b) return;
    // The sound belongs to pressing, not releasing; without an AudioManager the brake still works,
    // silently.
    if (HBrakeing)
        if (AudioManager* sound = AudioManager::instance.get()) sound->PlayBrakeSound();
    b->brake = HBrakeing;
}

void BikeCamera::BikeShift(bool Shifting) {
    if (BikeControl* b = followed()) b->shift = Shifting;
}

// Prefers the bike the camera follows, since a scene may hold several. Only when there is no
// camera, no target or no BikeControl on it does it take whichever bike the scene search returns.
BikeControl* riddenBike(const Scene& scene) {
    if (const BikeCamera* camera = scene.findObjectOfType<BikeCamera>())
        if (const Transform* target = camera->target.get())
            if (BikeControl* bike = target->gameObject().getComponent<BikeControl>()) return bike;
    return scene.findObjectOfType<BikeControl>();
}
