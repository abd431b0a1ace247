#include "level/RepairPoint.h"

#include "platform/core/Fields.h"

void RepairPoint::describe(Fields& f) {
    f("Garage_Particles", Garage_Particles)("Repair_Point", Repair_Point)("Screen_Fader", Screen_Fader)(
        "Panel", Panel)("Man", Man)("ikwari", ikwari);
}
void RepairPoint::onTriggerEnter(Collider&) {}
void RepairPoint::onTriggerExit(Collider&) {}
void RepairPoint::wait() {}
void RepairPoint::wait2() {}
void RepairPoint::wait1() {}
