/*
 * Hands control to one bike by its index in Bikes: it gets activeControl and the others lose it,
 * while the camera takes over its transform, view list and rider. The switch is exposed as a named
 * handler, so it can be bound by name.
 */
#include "bike/BikeSwitch.h"

#include "bike/BikeCamera.h"
#include "bike/BikeControl.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"

void BikeSwitch::describe(Fields& f) {
    f("Bikes", Bikes)("MyCamera", MyCamera);
    f.handler("CurrentBikeActive", &BikeSwitch::CurrentBikeActive);
}

void BikeSwitch::CurrentBikeActive(int current) {
    Log::info("CurrentBikeActive");
    BikeCamera* camera = MyCamera ? MyCamera->gameObject().getComponent<BikeCamera>() : nullptr;
    for (std::size_t i = 0; i < Bikes.size(); ++i) {
        Transform* bike = Bikes[i].get();
        if (!bike) continue;
        BikeControl* control = bike->gameObject().getComponent<BikeControl>();
        // An index outside the list matches nothing: every bike loses control and the camera keeps
        // its target.
        if (static_cast<int>(i) == current) {
            if (camera) {
                camera->target = Bikes[i];
                camera->Switch = 0;
                if (control) {
                    camera->cameraSwitchView = control->bikeSetting.cameraSwitchView;
                    camera->BikerMan = control->bikeSetting.bikerMan;
                }
            }
            if (control) control->activeControl = true;
        } else if (control) {
            control->activeControl = false;
        }
    }
}
