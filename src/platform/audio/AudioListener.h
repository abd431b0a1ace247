#pragma once

#include "platform/core/Behaviour.h"

// Where the game is heard from: put on the active camera's object. The most recently enabled
// listener is the one in use; the master volume is its gain (see AudioSystem::setMasterVolume).
class AudioListener : public Behaviour {
public:
    ~AudioListener() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};
