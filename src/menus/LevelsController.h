#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class Button;
class levelstarts;

// Fills the level list's locks and stars once, when the page first becomes active.
class LevelsController : public Behaviour {
public:
    static constexpr int kLevelCount = 10;

    std::vector<Ref<Button>> LevelSelectionButton;  // per level index
    std::vector<Ref<GameObject>> Lock;              // lock overlay per level index
    std::vector<Ref<levelstarts>> obj;              // star holder per level index
    int levelvar = 0;                               // unlocked levels as read at start-up
    std::vector<Ref<GameObject>> Levels, Star;      // kept for the scene

    void describe(Fields& f) override;
    void start() override;
};
