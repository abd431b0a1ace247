#pragma once

#include "level/Autopilot.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

class Runtime;
class SceneLoadCount;

// Lets the autopilot play every level another scene (the menu) starts: each load of the gameplay
// scene gets a fresh autopilot for the level that scene set up (`Constant::levelControllerVar`),
// whose result line goes to `results` when it ends. The run itself goes on (an input script taps the
// result panel's buttons, say).
class AutopilotTakeover {
public:
    AutopilotTakeover(Runtime& runtime, std::string gameplayScene, std::ostream& results);
    ~AutopilotTakeover();

    void beforeFrame();
    void afterFrame();
    // The run ends: a result already shown is reported; a level still in play is named in the log
    // and counts as neither.
    void runEnded();
    int won() const { return won_; }
    int lost() const { return lost_; }
    // 1 when an attempt was lost, else 0.
    int exitCode() const { return lost_ > 0 ? 1 : 0; }

private:
    void takeOver();
    void report();

    Runtime& runtime_;
    std::string gameplayScene_;
    std::ostream& results_;
    SceneLoadCount& loads_;
    int loadsSeen_ = 0;
    std::optional<Autopilot> autopilot_;
    int level_ = -1;
    int won_ = 0;
    int lost_ = 0;
};
