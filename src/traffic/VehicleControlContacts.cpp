#include "traffic/VehicleControl.h"

void VehicleControl::onCollisionEnter(const Collision& /*collision*/) {}
