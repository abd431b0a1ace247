#include "traffic/CreateAI.h"

#include "platform/core/Fields.h"
#include "traffic/AIContoller.h"
#include "traffic/Node.h"

void CreateAI::describe(Fields& f) {
    f("nodeMask", nodeMask)("InstantiateTime", InstantiateTime)("vehicleTimer", vehicleTimer)(
        "humanTimer", humanTimer)("createVehicles", createVehicles)("createHumans", createHumans)(
        "AICScript", AICScript)("AiVehicleCreated", AiVehicleCreated)("AIVehicle", AIVehicle)(
        "offsetDistance", offsetDistance)("randomWay", randomWay);
}

void CreateAI::awake() { AICScript = AIContoller::manager; }

void CreateAI::update() {}

void CreateAI::InstantiateVehicle(Node& /*CurrentNode*/) {}

void CreateAI::CeateAIHuman(const std::shared_ptr<const Template>& /*prefab*/) {}
