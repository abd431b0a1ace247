#pragma once

#include "platform/core/Behaviour.h"

// Removes a short-lived effect object 3 s after it appears.
class SelfDestroyScript : public Behaviour {
public:
    void start() override;
};
