#pragma once

#include "platform/core/Behaviour.h"

// Puts the intro cameras' rig on the chosen level's spawn pose at start-up, so that the cameras'
// scripted local motions frame the bike wherever the level starts.
class IntroRig : public Behaviour {
public:
    void start() override;
};
