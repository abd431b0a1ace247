#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class BikeCamera;
class SteeringWheel;
class TiltSource;

// Keyboard and gamepad press the same on-screen buttons a finger would (so they show pressed and call
// the same bound operations), turn the steering wheel, and steer directly in tilt mode when a
// gamepad is connected.
class BikeHudKeys : public Behaviour {
public:
    Ref<GameObject> throttleButton, backButton, brakeButton, tiltBrakeButton, boostButton, leftButton,
        rightButton;
    Ref<SteeringWheel> steeringWheel;
    Ref<BikeCamera> bikeCamera;
    Ref<TiltSource> tiltSource;

    void describe(Fields& f) override;
    void update() override;
    void onDisable() override;

private:
    struct Held {
        Ref<GameObject> object;
        bool down = false;
    };
    void hold(Held& held, GameObject* object, bool want, int finger);
    Held held_[7];
};
