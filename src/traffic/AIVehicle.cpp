#include "traffic/AIVehicle.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Fields.h"
#include "traffic/Node.h"

void AIVehicle::describe(Fields& f) {
    f("vehicleStatus", vehicleStatus)("forwardSpeed", forwardSpeed)("steerSpeed", steerSpeed)(
        "nextNodeDistance", nextNodeDistance)("rayCastLentgh", rayCastLentgh)(
        "rayCastBackLentgh", rayCastBackLentgh)("rayCastAngle", rayCastAngle)("drawGozmos", drawGozmos)(
        "raycastPoint", raycastPoint)("layerMask", layerMask)("trafficStop", trafficStop)(
        "AIActive", AIActive)("currentNode", currentNode)("lastNode", lastNode)("nextNode", nextNode)(
        "wayMove", wayMove)("myStatue", myStatue)("AIAccel", AIAccel)("AISteer", AISteer)("AIBrake", AIBrake)(
        "oneWay", oneWay)("widthDistance", widthDistance)("minWidthDistance", minWidthDistance)(
        "maxWidthDistance", maxWidthDistance)("vehicleSpeed", vehicleSpeed)("horn", horn)(
        "automaticGear", automaticGear)("neutralGear", neutralGear)("currentGear", currentGear)(
        "motorRPM", motorRPM)("powerShift", powerShift)("waitingTime", waitingTime)(
        "raycastSteer", raycastSteer)("currentFwdSpeed", currentFwdSpeed)("stopTimer", stopTimer)(
        "targetAngle", targetAngle)("randomWays", randomWays)("wayActive", wayActive)(
        "waysActive", waysActive)("RearGear", RearGear)("player", player)("nodeComponenet", nodeComponenet)(
        "hittingTimer", hittingTimer);
}

void AIVehicle::start() {}

void AIVehicle::fixedUpdate() {}

void AIVehicle::AIControl() {}

void AIVehicle::widthDistanceRefrash(Node* /*node*/) {}

Ref<GameObject> AIVehicle::RandomWay(const Ref<GameObject>& node, int /*maxWays*/) { return node; }
