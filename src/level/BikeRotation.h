#pragma once

#include "platform/core/Behaviour.h"

// Turns the bike on display about its own up axis, and makes sure the showcase is not left paused.
class BikeRotation : public Behaviour {
public:
    static constexpr float kDegreesPerSecond = 20;

    void start() override;
    void update() override;
};
