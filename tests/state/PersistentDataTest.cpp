/*
 * Checks the state objects that are reached through static instances: stored progress in
 * _DataManager, the single surviving _EventManager, and the start-up and timer of _GameManager.
 * Loading a scene is enough to set an instance, and a step is needed for start-up and timers. The
 * statics outlast a test, so the event test clears its instance at both ends.
 */
#include "state/_DataManager.h"
#include "state/_EventManager.h"
#include "state/_GameManager.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

const char* kDataScene = R"({"objects": [{"id": "data", "name": "Data", "components": [{"type": "_DataManager"}]}]})";

} // namespace

TEST(DataManager, AccessorsGoToTheStoreEveryTimeAndSurviveARestart) {
    // Declared before the context and so destroyed after it; the stored values live here across
    // the restart.
    TempDir dir;
    SceneTestContext ctx({{}, dir.path()});
    ctx.loadJson(kDataScene);
    ASSERT_TRUE(_DataManager::Instance);
    _DataManager& data = *_DataManager::Instance;

    // With an argument the accessor writes, without one it reads. The later 2 does not lower the
    // 3, so unlocked levels never go back.
    data.LevelsUnlocked(3);
    data.LevelsUnlocked(2);
    EXPECT_EQ(data.LevelsUnlocked(), 3);
    EXPECT_FALSE(data.IS_BONUS_SHOWN(4));
    data.SET_BONUS_SHOWN(4);
    data.UseShieldBooster(true);
    EXPECT_EQ(ctx.prefs().getInt("Shield_Booster"), 1);
    EXPECT_TRUE(data.UseShieldBooster());
    // Nothing is cached: a write behind the accessor's back is what it reads next.
    ctx.prefs().setInt("CoinsController", 777);
    EXPECT_EQ(data.Coins(), 777);
    data.Total_Bonus_Given(2);
    data.CurrentLevelNo(5);
    data.RateUs(1);

    // From here data refers to a destroyed component, which is why a new reference is taken after
    // the next load.
    ctx.restart();
    EXPECT_FALSE(_DataManager::Instance) << "the old scene's instance is gone with it";
    ctx.loadJson(kDataScene);
    _DataManager& again = *_DataManager::Instance;
    EXPECT_TRUE(again.IS_BONUS_SHOWN(4));
    // Level 4 was marked and 5 was not, so the flag is kept per level.
    EXPECT_FALSE(again.IS_BONUS_SHOWN(5));
    EXPECT_EQ(again.LevelsUnlocked(), 3);
    EXPECT_EQ(again.Coins(), 777);
    EXPECT_EQ(again.Total_Bonus_Given(), 2);
    EXPECT_EQ(ctx.prefs().getInt("CurrentLevelNo"), 5);
    EXPECT_EQ(ctx.prefs().getInt("Rate Us"), 1);
}

TEST(PersistentSingleton, ADuplicateArrivingWithAReloadedSceneRemovesItsOwnObject) {
    TempDir assets;
    assets.write("scenes/Menu.json", R"({"scene": "Menu", "objects": [
        {"id": "events", "name": "Events", "components": [{"type": "_EventManager", "_winCounter": 0}]}]})");
    SceneTestContext ctx({assets.path()});
    // An instance left by an earlier test would make the one in this scene the duplicate.
    _EventManager::_instance.reset();
    ctx.load("Menu");
    _EventManager* first = _EventManager::_instance.get();
    ASSERT_NE(first, nullptr);
    // The scene file says 0, so a 4 after the reload proves that the first object survived and was
    // not rebuilt from JSON.
    first->_winCounter = 4;
    ctx.step();
    ctx.runtime().loadScene("Menu");
    // The scene change and the removal of the duplicate are given two frames to finish.
    ctx.step(2);
    EXPECT_EQ(_EventManager::_instance.get(), first);
    EXPECT_EQ(ctx.scene().findObjectsOfType<_EventManager>(true).size(), 1u);
    EXPECT_EQ(first->_winCounter, 4);
    EXPECT_EQ(_EventManager::Instance(ctx.scene()), first);

    // Raising an event with no handlers of its own meets the built-in one and does nothing.
    int paused = 0;
    _EventManager::OnGamePaused.raise(true);
    const auto id = _EventManager::OnGamePaused.add([&](bool value) { paused += value ? 1 : 0; });
    _EventManager::OnGamePaused.raise(true);
    EXPECT_EQ(paused, 1);
    // `paused` dies with this test: the handler must not stay in the static event.
    EXPECT_TRUE(_EventManager::OnGamePaused.remove(id));
    _EventManager::OnGamePaused.raise(true);
    EXPECT_EQ(paused, 1);
    _EventManager::_instance.reset();
}

TEST(GameManager, WakeResetsTheTimeScaleAndTheTimerActivatesAfterSimulationTime) {
    SceneTestContext ctx;
    // A time scale of 0, as a paused game might leave behind, must be back at 1 as soon as the
    // scene is loaded, with no step between.
    ctx.runtime().clock().setTimeScale(0);
    ctx.loadJson(R"({"objects": [{"id": "gm", "components": [{"type": "_GameManager"}]},
                                  {"id": "panel", "name": "Panel", "active": false}]})");
    EXPECT_FLOAT_EQ(ctx.runtime().clock().timeScale(), 1);
    ASSERT_TRUE(_GameManager::Instance);
    EXPECT_EQ(_GameManager::Instance->currentGameState, eGameState::MainMenu);
    GameObject* panel = ctx.object("Panel");
    _GameManager& gm = *_GameManager::Instance;
    gm.startRoutine(gm.Timer_To_Activate_Object(1.5f, panel->ref()));
    // 1.4 falls just short of the 1.5 second timer and 1.6 in total just past it, which leaves a
    // tenth on both sides for the length of a step.
    ctx.stepSeconds(1.4f);
    EXPECT_FALSE(panel->activeSelf());
    ctx.stepSeconds(0.2f);
    EXPECT_TRUE(panel->activeSelf());
}
