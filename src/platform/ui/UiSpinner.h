#pragma once

#include "platform/core/Behaviour.h"

// Turns its widget at a steady rate, and optionally sweeps a filled image's amount (the showcase's
// turning image and radial fill; loading indicators).
class UiSpinner : public Behaviour {
public:
    float degreesPerSecond = 90;  // counter-clockwise on screen
    float fillCycleSeconds = 0;   // > 0: a filled image on the object fills 0..1 over this period

    void describe(Fields& f) override;
    void update() override;

    // Button handlers: turn the other way; stop or go on turning.
    void reverse() { degreesPerSecond = -degreesPerSecond; }
    void togglePause() { paused_ = !paused_; }
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
};
