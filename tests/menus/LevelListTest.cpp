#include "menus/MainMenuTestScene.h"

#include "platform/services/KeyValueStore.h"

namespace {

using Strings = std::vector<std::string>;

class LevelListTest : public MainMenuTest {
protected:
    // Opens the level list the way the player does: Play, then Next on the first bike.
    void openLevelList() {
        loadMenu();
        menu().Play();
        page().Play();
        ASSERT_TRUE(shown("LevelSelectionImage"));
        ctx.step();
    }
    bool interactable(int level) {
        return named("Level" + std::to_string(level + 1)).getComponent<Button>()->isInteractable();
    }
    bool locked(int level) { return shown("LevelLock" + std::to_string(level + 1)); }
    // The star images shown for a level.
    Strings starsShown(int level) { return shownOf({stars(level, 1), stars(level, 2), stars(level, 3)}); }
};

// Unlocked levels lose their lock and show their own stars; the rest stay as the scene has them.
TEST_F(LevelListTest, LocksAndStarsFollowTheUnlockedCountAndTheStoredStars) {
    const struct {
        const char* name;
        int stored;  // "LevelController"; -1 absent
        int unlocked;
        std::vector<int> stars;  // per level index, stored as "Stars<i>"
    } cases[] = {
        {"first launch", -1, 1, {}},
        {"three unlocked", 3, 3, {3, 0, 1}},
        {"all ten", 10, 10, {1, 2, 3, 0, 3, 2, 1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().deleteAll();
        if (c.stored >= 0) ctx.prefs().setInt("LevelController", c.stored);
        for (std::size_t i = 0; i < c.stars.size(); ++i)
            ctx.prefs().setInt("Stars" + std::to_string(i), c.stars[i]);
        openLevelList();

        EXPECT_EQ(ctx.prefs().getInt("LevelController", -1), c.unlocked);
        EXPECT_EQ(ctx.find<LevelsController>()->levelvar, c.unlocked);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("level index " + std::to_string(i));
            const bool open = i < c.unlocked;
            EXPECT_EQ(interactable(i), open);
            EXPECT_EQ(locked(i), !open);
            const int s =
                open && i < static_cast<int>(c.stars.size()) ? c.stars[static_cast<std::size_t>(i)] : 0;
            EXPECT_EQ(starsShown(i), s > 0 ? Strings{stars(i, s)} : Strings{});
        }
    }
}

// A level's stars never show without the level being unlocked.
TEST_F(LevelListTest, StarsOfALockedLevelStayHidden) {
    ctx.prefs().setInt("LevelController", 2);
    ctx.prefs().setInt("Stars5", 3);
    openLevelList();
    EXPECT_TRUE(starsShown(5).empty());
    EXPECT_TRUE(locked(5));
}

// Bad stored values: bounded, one line each, and the list still fills.
TEST_F(LevelListTest, BadStoredCountsAndStarsAreBounded) {
    const struct {
        const char* name;
        int levelController;
        int unlocked;
        int stars4;
        int shownStar4;  // star image of level index 4 shown, 0 none
        Strings lines;
    } cases[] = {
        {"count 0", 0, 1, 0, 0, {"\"LevelController\" is 0, outside 1..10"}},
        {"count -1", -1, 1, 0, 0, {"\"LevelController\" is -1, outside 1..10"}},
        {"count 42", 42, 10, 0, 0, {"\"LevelController\" is 42, outside 1..10"}},
        {"stars 9", 5, 5, 9, 3, {"\"Stars4\" is 9, outside 0..3"}},
        {"stars -2", 5, 5, -2, 0, {"\"Stars4\" is -2, outside 0..3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("LevelController", c.levelController);
        ctx.prefs().setInt("Stars4", c.stars4);
        LogCapture log;
        openLevelList();
        EXPECT_EQ(ctx.find<LevelsController>()->levelvar, c.unlocked);
        // Written back, so that the gameplay's unlock of the next level finds the real count.
        EXPECT_EQ(ctx.prefs().getInt("LevelController", -99), c.unlocked);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(interactable(i), i < c.unlocked) << i;
        EXPECT_EQ(starsShown(4), c.shownStar4 ? Strings{stars(4, c.shownStar4)} : Strings{});
        int matching = 0, fromList = 0;
        for (const std::string& l : log.lines()) {
            fromList += l.find("LevelsController") != std::string::npos;
            for (const std::string& text : c.lines) matching += l.find(text) != std::string::npos;
        }
        EXPECT_EQ(matching, 1);
        EXPECT_EQ(fromList, 1);
        EXPECT_TRUE(log.errors().empty());
    }
}

// Filled once per load of the menu: a level unlocked meanwhile shows at the next load.
TEST_F(LevelListTest, TheListIsFilledOncePerMenuLoad) {
    openLevelList();
    EXPECT_FALSE(interactable(1));
    levels().BackButton();
    EXPECT_FALSE(shown("LevelSelectionImage"));
    EXPECT_TRUE(shown("MainMenuBike"));
    EXPECT_TRUE(shown("upperbar"));
    ctx.prefs().setInt("LevelController", 2);
    page().Play();
    ctx.step();
    EXPECT_FALSE(interactable(1)) << "not filled again while the menu stays loaded";

    openLevelList();
    EXPECT_TRUE(interactable(1));
}

TEST_F(LevelListTest, PlayStartsTheChosenLevelOrTheOneAlreadyHeld) {
    const struct {
        const char* name;
        int tapped;  // -1: no level tapped
        int heldBefore;
        int played;
    } cases[] = {
        {"level 3 tapped", 2, 0, 2},
        {"no tap on a fresh launch", -1, 0, 0},
        {"no tap after playing level 5", -1, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("LevelController", 3);
        Constant::levelControllerVar = c.heldBefore;
        openLevelList();
        click("Level5");  // locked: the tap does nothing
        if (c.tapped >= 0) click("Level" + std::to_string(c.tapped + 1));
        levels().LevelSelectionPlayButton();
        EXPECT_EQ(Constant::levelControllerVar, c.played);
        EXPECT_EQ(LevelSelectionUIController::counter, c.tapped >= 0 ? c.tapped : 0);
        EXPECT_EQ(Constant::timeIncrease, 70.0f);
        EXPECT_TRUE(shown("LoadingAfterClickPlayButton"));
        ASSERT_TRUE(ctx.runtime().pendingScene());
        EXPECT_EQ(*ctx.runtime().pendingScene(), "SmallCity (Touch) 1");
    }
}

TEST_F(LevelListTest, PlayShowsTheLevelAdsUnlessRemoveAdsWasBought) {
    const struct {
        int removeAds;
        Strings calls;  // ad calls after the front page's own
    } cases[] = {
        {0, {"interstitial 1", "interstitial 1", "banner right"}},
        {1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removeAds);
        relaunch();
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("GDRPEnable", 1);
        ctx.prefs().setInt("RemoveAds", c.removeAds);
        openLevelList();
        levels().LevelSelectionPlayButton();
        Strings calls;
        for (const std::string& call : doubles.ads->calls)
            if (call != "start 1" && call != "strip 0") calls.push_back(call);
        EXPECT_EQ(calls, c.calls);
    }
}

// The overlay and the big banner go 5 s after Play, should the menu still be there then.
TEST_F(LevelListTest, PlaySchedulesTheEndOfTheLoadingOverlay) {
    openLevelList();
    levels().LevelSelectionPlayButton();
    EXPECT_TRUE(levels().isInvoking(&LevelSelectionUIController::wait));
    levels().wait();
    EXPECT_FALSE(shown("LoadingAfterClickPlayButton"));
    EXPECT_EQ(doubles.ads->calls.back(), "hide banner");
    EXPECT_FALSE(doubles.ads->bigBannerShown());
}

}  // namespace
