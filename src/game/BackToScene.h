#pragma once

#include "platform/core/Behaviour.h"

#include <string>

// The back key (Escape, a phone's back button) leaves this screen for the one before it: the test
// scenes name the development screen that opens them ("Boot"); one that names none goes to the menu.
class BackToScene : public Behaviour {
public:
    std::string scene = "MainMenu";  // the scene the back key opens

    void describe(Fields& f) override;
    void update() override;

private:
    bool reported_ = false;
};
