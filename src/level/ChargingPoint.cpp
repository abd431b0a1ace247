#include "level/ChargingPoint.h"

#include "level/GamePlayUIController.h"
#include "platform/core/Fields.h"

void ChargingPoint::describe(Fields& f) {
    f("RechargingPoint", RechargingPoint)("Battery_Particles", Battery_Particles)("Charging_Waves", Charging_Waves)(
        "Battery_Point", Battery_Point)("Boosters", Boosters)("ikwari", ikwari)("kwari", kwari)("control", control)(
        "gpui", gpui);
}
void ChargingPoint::start() {}
void ChargingPoint::update() {}
void ChargingPoint::onTriggerEnter(Collider&) {}
void ChargingPoint::onTriggerExit(Collider&) {}
void ChargingPoint::wait() {}
