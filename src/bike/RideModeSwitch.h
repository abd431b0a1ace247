#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

class BikeCamera;
class Text;

// Switches the game's control mode (buttons, steering wheel, tilt) and shows the matching controls;
// keys 1, 2 and 3 pick a mode, key 4 flips the ridden bike between on-screen and direct key input.
class RideModeSwitch : public Behaviour {
public:
    Ref<GameObject> LeftButton, RightButton, SteeringImage, OrignalBrake, Brake, TiltPanel;
    Ref<Text> modeText;
    Ref<BikeCamera> bikeCamera;

    void describe(Fields& f) override;
    void start() override;
    void update() override;
    // 0 buttons, 1 steering wheel, 2 tilt.
    void SetMode(int mode);
    void ToggleInputMode();

private:
    void caption();
    // Whether the tilt (not a gamepad) steers in tilt mode.
    bool tiltSteering() const;

    bool steeringShown_ = true;  // what the label says about tilt mode
};
