/*
 * Checks that handlers a component adds to the static events disappear when its scene is replaced.
 * LevelListener subscribes at start-up and counts calls; the test raises the events before and
 * after loading an empty scene.
 */
#include "state/_EventManager.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// Listens to the game's static events the way a gameplay component would.
class LevelListener : public Behaviour {
public:
    // Static, so the totals can still be read once the component is gone, while own shows that the
    // call reached this very instance.
    static inline int passed = 0;
    static inline int paused = 0;
    int own = 0;
    void start() override {
        // Passing the component itself ties the handler to it; the listener has no removal code of
        // its own.
        _EventManager::OnLevelPassed.add(*this, &LevelListener::levelPassed);
        _EventManager::OnGamePaused.add(*this, &LevelListener::gamePaused);
    }
    void levelPassed() {
        ++own;
        ++passed;
    }
    void gamePaused(bool value) { paused += value ? 1 : 0; }
};

}  // namespace

TEST(EventManager, AComponentsHandlersGoWithItWhenTheNextSceneLoads) {
    SceneTestContext ctx;
    ctx.registry().add<LevelListener>("LevelListener");
    LevelListener::passed = LevelListener::paused = 0;
    // The event may already hold handlers, so sizes are compared with this starting count.
    const std::size_t builtIn = _EventManager::OnLevelPassed.size();

    ctx.loadJson(R"({"objects": [{"id": "l", "name": "L", "components": [{"type": "LevelListener"}]}]})");
    ctx.step();
    _EventManager::OnLevelPassed.raise();
    _EventManager::OnGamePaused.raise(true);
    EXPECT_EQ(LevelListener::passed, 1);
    EXPECT_EQ(LevelListener::paused, 1);
    EXPECT_EQ(ctx.object("L")->getComponent<LevelListener>()->own, 1);
    EXPECT_EQ(_EventManager::OnLevelPassed.size(), builtIn + 1);

    ctx.loadJson(R"({"objects": []})");
    ctx.step();
    // The listener is freed: a handler left behind would call into it (AddressSanitizer reports that).
    _EventManager::OnLevelPassed.raise();
    _EventManager::OnGamePaused.raise(true);
    EXPECT_EQ(LevelListener::passed, 1);
    EXPECT_EQ(LevelListener::paused, 1);
    EXPECT_EQ(_EventManager::OnLevelPassed.size(), builtIn);
}
