/*
 * Puts an Autopilot on each playable level when the gameplay scene loads, and writes a result line
 * for each attempt that finishes. beforeFrame compares the count of scene loads with the last one
 * it saw, so an attempt whose scene was replaced is closed before the next begins; afterFrame
 * closes one that finished during play. Each way out reports before resetting autopilot_, since
 * the report reads from it.
 */
#include "level/AutopilotTakeover.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeSystem.h"
#include "state/Constant.h"

// Counts scene loads, so that a reload of the same scene (a restart, the next level) is seen too.
class SceneLoadCount : public RuntimeSystem {
public:
    void sceneLoaded() override { ++loads; }
    int loads = 0;
};

namespace {
constexpr int kLastPlayableLevel = 9;  // index 10 is the free ride: no spot, no result
}  // namespace

AutopilotTakeover::AutopilotTakeover(Runtime& runtime, std::string gameplayScene, std::ostream& results)
    : runtime_(runtime),
      gameplayScene_(std::move(gameplayScene)),
      results_(results),
      loads_(runtime.system<SceneLoadCount>() ? *runtime.system<SceneLoadCount>()
                                              : runtime.addSystem(std::make_unique<SceneLoadCount>())) {
    // Loads up to now count as seen; otherwise the first beforeFrame would drop the attempt
    // started just below.
    loadsSeen_ = loads_.loads;
    if (runtime_.scene().name() == gameplayScene_) takeOver();
}

AutopilotTakeover::~AutopilotTakeover() = default;

void AutopilotTakeover::takeOver() {
    level_ = Constant::levelControllerVar;
    // Out of range leaves autopilot_ empty, so the frame calls pass over this level.
    if (level_ < 0 || level_ > kLastPlayableLevel) {
        Log::info("autopilot: level {} has no parking spot to ride to; not playing it", level_);
        return;
    }
    Log::info("autopilot: taking over level {}", level_);
    autopilot_.emplace(runtime_, level_);
}

void AutopilotTakeover::beforeFrame() {
    if (loads_.loads != loadsSeen_) {
        loadsSeen_ = loads_.loads;
        if (autopilot_) {
            // Must come before finished(): a result already on show becomes final only here.
            autopilot_->sceneLeft();
            if (autopilot_->finished())
                report();
            else
                Log::info("autopilot: level {} was left before its result", level_);
            autopilot_.reset();
        }
        if (runtime_.scene().name() == gameplayScene_) takeOver();
    }
    if (autopilot_) autopilot_->beforeFrame();
}

void AutopilotTakeover::afterFrame() {
    if (!autopilot_) return;
    autopilot_->afterFrame();
    if (!autopilot_->finished()) return;
    report();
    autopilot_.reset();
}

void AutopilotTakeover::report() {
    // Flushed at once, so the line is out even if the run stops abruptly later.
    results_ << autopilot_->resultLine() << std::endl;
    ++(autopilot_->exitCode() == 0 ? won_ : lost_);
}

void AutopilotTakeover::runEnded() {
    if (!autopilot_) return;
    autopilot_->sceneLeft();  // a result already shown stands
    if (autopilot_->finished())
        report();
    else
        Log::info("autopilot: the run ended during level {}", level_);
    autopilot_.reset();
}
