#include "level/ChargingPoint.h"

#include "level/GamePlayUIController.h"
#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "state/Constant.h"

namespace {
constexpr float kStandBeforeCharging = 3;  // seconds in the point before charging starts
}  // namespace

void ChargingPoint::describe(Fields& f) {
    f("RechargingPoint", RechargingPoint)("Battery_Particles", Battery_Particles)(
        "Charging_Waves", Charging_Waves)("Battery_Point", Battery_Point)("Boosters", Boosters)(
        "ikwari", ikwari)("kwari", kwari)("control", control)("gpui", gpui);
}

void ChargingPoint::start() {
    if (gpui) return;
    gpui = GamePlayUIController::instance;
    if (!gpui) gpui = Ref<GamePlayUIController>::of(scene().findObjectOfType<GamePlayUIController>(true));
}

bool ChargingPoint::batteryFull() const {
    const GamePlayUIController* screen = gpui.get();
    const Image* bar = screen ? screen->healthh.get() : nullptr;
    return bar && bar->fillAmount >= 1;
}

void ChargingPoint::showSpent() {
    level::setShown(RechargingPoint, false);
    level::setShown(Battery_Particles, false);
    level::setShown(Charging_Waves, false);
    level::setShown(Boosters, true);
}

void ChargingPoint::update() {
    // Once started, charging goes on wherever the bike is, until the bar is full.
    if (control)
        if (GamePlayUIController* screen = gpui.get()) screen->Charging();
    if (!batteryFull()) return;
    if (kwari) {
        showSpent();
        kwari = false;
    }
    // Also after a later visit: a full bar never keeps charging (and the full message coming back).
    control = false;
}

void ChargingPoint::onTriggerEnter(Collider& other) {
    if (!Constant::Charging || !level::isPlayer(other)) return;
    Constant::time = false;
    invoke(&ChargingPoint::wait, kStandBeforeCharging);
}

void ChargingPoint::wait() {
    control = true;
    Constant::time = true;
    if (ikwari) {
        level::setShown(Charging_Waves, true);
        level::setShown(Battery_Point, false);
        level::setShown(Boosters, false);
        ikwari = false;
    }
    if (batteryFull()) showSpent();
}

void ChargingPoint::onTriggerExit(Collider&) {
    Constant::time = true;
    cancelInvoke(&ChargingPoint::wait);  // leaving within the 3 s: no charging
    Constant::Charging = true;
    if (GamePlayUIController* screen = gpui.get()) level::setShown(screen->RefuelingPopup, false);
    if (batteryFull()) showSpent();
}
