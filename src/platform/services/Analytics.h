#pragma once

#include "platform/core/RuntimeSystem.h"

#include <string>

// The analytics service: level progress events and named design events.
class Analytics : public RuntimeSystem {
public:
    // A level completed or failed: the event's level name ("LevelComplete", "LevelFail") and the
    // level number text the game reports.
    virtual void levelCompleted(const std::string& levelName, const std::string& levelNumber) = 0;
    virtual void levelFailed(const std::string& levelName, const std::string& levelNumber) = 0;
    virtual void designEvent(const std::string& name) = 0;
};
