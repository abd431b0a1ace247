#pragma once

#include "platform/core/Behaviour.h"

#include <string>

// The back key (Escape, a phone's back button) leaves this screen for the one before it: a test
// scene goes back to the boot screen.
class BackToScene : public Behaviour {
public:
    std::string scene = "Boot";  // the scene the back key opens

    void describe(Fields& f) override;
    void update() override;

private:
    bool reported_ = false;
};
