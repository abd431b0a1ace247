/*
 * Runs the garage repair as a chain of delayed calls: a player collider entering schedules wait
 * after 2 s, wait schedules wait2 6 s later, and wait2 schedules wait1 after another 2.25 s, 10.25
 * s in all. wait clears Constant::time, which stops the battery drain in GamePlayUIController, and
 * wait1 sets it again. ikwari guards the visible work and turns false in wait2, so later runs of
 * the chain skip it.
 */
#include "level/RepairPoint.h"

#include "level/GamePlayUIController.h"
#include "level/LevelObjects.h"
#include "menus/AnimationController.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "state/Constant.h"

namespace {
constexpr float kStandBeforeRepair = 2;  // seconds in the garage before the cut-scene
constexpr float kCutScene = 6;           // seconds of the mechanic at work
constexpr float kFade = 2.25f;           // seconds of the screen fade that ends it
}  // namespace

void RepairPoint::describe(Fields& f) {
    f("Garage_Particles", Garage_Particles)("Repair_Point", Repair_Point)("Screen_Fader", Screen_Fader)(
        "Panel", Panel)("Man", Man)("ikwari", ikwari);
}

Ref<GameObject> RepairPoint::particles() const {
    return Ref<GameObject>::of(level::entry(Garage_Particles, Constant::bikeIndex));
}

// The first match wins: under Man, then under this object, then anywhere in the scene. With none,
// the repair goes on without the walk.
void RepairPoint::mechanicWalks() {
    AnimationController* mechanic = nullptr;
    if (GameObject* man = Man.get()) mechanic = man->getComponentInChildren<AnimationController>(true);
    if (!mechanic) mechanic = getComponentInChildren<AnimationController>(true);
    if (!mechanic) mechanic = scene().findObjectOfType<AnimationController>();
    if (mechanic) mechanic->Walk();
}

void RepairPoint::onTriggerEnter(Collider& other) {
    if (level::isPlayer(other)) invoke(&RepairPoint::wait, kStandBeforeRepair);
}

void RepairPoint::onTriggerExit(Collider&) {
    Constant::time = true;
    // Only the wait before the cut-scene: once the mechanic is at work the repair completes.
    cancelInvoke(&RepairPoint::wait);
}

void RepairPoint::wait() {
    if (ikwari) {
        mechanicWalks();
        level::setShown(particles(), true);
        level::setShown(Panel, true);
        Constant::time = false;
    }
    // Scheduled even when ikwari is false, so a repeat visit still reaches wait1.
    invoke(&RepairPoint::wait2, kCutScene);
}

void RepairPoint::wait2() {
    if (ikwari) {
        Log::info("REPAIR++++++++++++++++++++++++++++++++++++++++++++++++++++++++++");
        GamePlayUIController* screen = GamePlayUIController::instance.get();
        if (!screen) screen = scene().findObjectOfType<GamePlayUIController>(true);
        // GamePlayUIController raises the level failure when this fill reaches 0; 1 is a full bar.
        if (Image* bar = screen ? screen->healthh.get() : nullptr) bar->setFillAmount(1);
        level::setShown(particles(), false);
        level::setShown(Man, false);
        level::setShown(Screen_Fader, true);
        level::setShown(Repair_Point, false);
        ikwari = false;
    }
    invoke(&RepairPoint::wait1, kFade);
}

void RepairPoint::wait1() {
    level::setShown(Screen_Fader, false);
    level::setShown(Panel, false);
    Constant::time = true;
}
