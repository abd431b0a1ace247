#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

// Switches on the object group of the level being played (its parking spot, charging point or
// garage, arrows and no-touch zones); the groups wait inactive in the scene.
class LevelsManager : public Behaviour {
public:
    std::vector<Ref<GameObject>> level;  // one group per level index

    void describe(Fields& f) override;
    void start() override;
};
