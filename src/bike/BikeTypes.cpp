/*
 * Enters the bike's component classes into the registry, each under a name equal to its class
 * name.
 */
#include "bike/BikeTypes.h"

#include "bike/BikeAnimation.h"
#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "bike/BikeHudKeys.h"
#include "bike/BikeSwitch.h"
#include "bike/PoliceLights.h"
#include "bike/RearLookAt.h"
#include "bike/RideModeSwitch.h"
#include "bike/Skidmarks.h"
#include "bike/SteeringWheel.h"
#include "bike/TiltSource.h"
#include "bike/WheelSkidmarks.h"
#include "platform/core/ComponentRegistry.h"

// A new component needs its header included above as well as a line here. The names are separate
// string literals, so renaming a class does not change the name it is registered under.
void registerBikeTypes(ComponentRegistry& registry) {
    registry.add<BikeControl>("BikeControl");
    registry.add<BikeCamera>("BikeCamera");
    registry.add<SteeringWheel>("SteeringWheel");
    registry.add<BikeSwitch>("BikeSwitch");
    registry.add<PoliceLights>("PoliceLights");
    registry.add<RearLookAt>("RearLookAt");
    registry.add<TiltSource>("TiltSource");
    registry.add<BikeHudKeys>("BikeHudKeys");
    registry.add<RideModeSwitch>("RideModeSwitch");
    registry.add<BikeAnimation>("BikeAnimation");
    registry.add<Skidmarks>("Skidmarks");
    registry.add<WheelSkidmarks>("WheelSkidmarks");
}
