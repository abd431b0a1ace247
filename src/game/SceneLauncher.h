#pragma once

#include "platform/core/Behaviour.h"

#include <string>

// The boot screen's buttons: each opens one of the game's scenes by name. Escape quits.
class SceneLauncher : public Behaviour {
public:
    void Open(std::string sceneName);
    void Quit();

    void describe(Fields& f) override;
    void update() override;
};
