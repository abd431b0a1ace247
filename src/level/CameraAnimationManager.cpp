/*
 * Runs the level's intro as a chain of timed calls, each step arming the next: start,
 * Change_cameras after 2.2 s, fdpljwpieq after 3 s, wait after 2.9 s and flicker after 1 s. The
 * riding controls come up in wait, 8.1 s in, and Constant::time turns true in flicker, 9.1 s in.
 * The counter field carries the current camera from step to step. The shortcut out is close, which
 * cancels the chain and brings up the controls itself.
 */
#include "level/CameraAnimationManager.h"

#include "level/LevelObjects.h"
#include "menus/AudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

namespace {

// Scene references the scene may leave out are skipped.
void show(const Ref<GameObject>& object, bool shown) { level::setShown(object, shown); }

// When the list has no object for the index nothing happens, so a scene with fewer captions or
// cameras still runs through the whole chain.
void show(const std::vector<Ref<GameObject>>& list, int index, bool shown) {
    if (GameObject* o = level::entry(list, index)) o->setActive(shown);
}

void empty(const Ref<Text>& text) {
    if (text) text->setText("");
}

// The riding controls of the chosen control mode. In the tilt mode the natural end shows `b`, the
// skip hides it.
void showModeControls(const CameraAnimationManager& m, bool skipped) {
    switch (Constant::ControlModeDecider) {
        case 0:
            show(m.d, true);
            show(m.e, true);
            break;
        case 1:
            show(m.Steer, true);
            break;
        case 2:
            show(m.AccelBrake, true);
            if (skipped) show(m.b, false);
            break;
        default:
            break;
    }
}

}  // namespace

void CameraAnimationManager::describe(Fields& fields) {
    fields("Sec1", Sec1)("Sec2", Sec2)("Sec3", Sec3)("Flicker", Flicker)("Timer", Timer)("a", a)("b", b)(
        "brake", brake)("c", c)("d", d)("e", e)("f", f)("g", g)("h", h)("i", i)("l", l)("m", m)("Mode", Mode)(
        "Close", Close)("Steer", Steer)("health", health)("AccelBrake", AccelBrake)("text", text)(
        "_animationCameras", _animationCameras)("counter", counter);
    fields.handler("close", &CameraAnimationManager::close);
}

void CameraAnimationManager::start() {
    show(Timer, false);
    Constant::time = false;
    show(Close, true);
    show(text, 0, true);
    for (const Ref<GameObject>* hidden :
         {&a, &b, &c, &d, &e, &f, &g, &h, &i, &l, &m, &Mode, &Steer, &AccelBrake})
        show(*hidden, false);
    show(_animationCameras, counter, true);
    invoke(&CameraAnimationManager::Change_cameras, 2.2f);
}

void CameraAnimationManager::Change_cameras() {
    Constant::time = false;
    show(text, 0, false);
    show(text, 1, true);
    show(_animationCameras, counter, false);
    // From a counter of 0 this step moves to camera 1 and the next one to camera 2, which wait
    // then hides. The old camera must be hidden before the increment, or it would stay on.
    ++counter;
    show(_animationCameras, counter, true);
    invoke(&CameraAnimationManager::fdpljwpieq, 3.0f);
}

void CameraAnimationManager::fdpljwpieq() {
    Constant::time = false;
    show(text, 1, false);
    show(text, 2, true);
    show(_animationCameras, counter, false);
    ++counter;
    show(_animationCameras, counter, true);
    invoke(&CameraAnimationManager::wait, 2.9f);
}

void CameraAnimationManager::wait() {
    show(brake, true);
    Constant::time = false;
    empty(Sec3);
    // The bike camera is the view again once the last intro camera is gone.
    show(_animationCameras, counter, false);
    show(a, true);
    show(b, true);
    showModeControls(*this, false);
    for (const Ref<GameObject>* shown : {&g, &h, &i, &l, &m, &Mode}) show(*shown, true);
    show(Close, false);
    show(Flicker, true);
    show(health, Constant::time1);
    invoke(&CameraAnimationManager::flicker, 1.0f);
}

void CameraAnimationManager::flicker() {
    Constant::time = true;
    show(Flicker, false);
}

void CameraAnimationManager::close() {
    const int level = Constant::levelControllerVar;
    if (level >= 4 && level <= 9) show(Timer, true);
    show(brake, true);
    // Drops whichever step is still pending; otherwise it would switch an intro camera back on and
    // set Constant::time to false during the ride.
    cancelInvoke();
    for (const Ref<GameObject>& camera : _animationCameras) show(camera, false);
    empty(Sec3);
    empty(Sec2);
    empty(Sec1);
    show(Close, false);
    show(a, true);
    show(b, true);
    // Has to follow the line that shows b: in mode 2 a skip hides b again, and the other order
    // would leave it visible.
    showModeControls(*this, true);
    for (const Ref<GameObject>* shown : {&g, &h, &i, &l, &m, &Mode}) show(*shown, true);
    show(health, Constant::time1);
    if (level == 10) {
        if (AudioManager* audio = AudioManager::instance.get()) audio->PlayBgSound();
        if (auto* audio = runtime().system<AudioSystem>()) audio->setMasterVolume(1.0f);
    }
}
