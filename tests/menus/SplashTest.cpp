/*
 * Runs the splash scene in simulated time and checks that it shows its picture, then moves on to
 * MainMenu after three seconds or ends the run if that scene is not there. The fixture copies the
 * game's own Splash.json into a temporary assets folder, so the tests follow the real scene while
 * choosing whether a menu exists. The last test uses a small inline scene instead.
 */
#include "menus/splashs.h"
#include "platform/core/GameObject.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode copies the bytes unchanged. A file that cannot be opened gives an empty string, so
// the trouble only shows when the scene is loaded.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's splash scene in an assets folder of its own, with or without a menu to move on to.
class SplashFixture : public ::testing::Test {
protected:
    SceneTestContext& start(bool withMenu) {
        assets.write("scenes/Splash.json", readFile(fs::path(VANTREL_ASSETS_DIR) / "scenes" / "Splash.json"));
        if (withMenu)
            assets.write("scenes/MainMenu.json",
                         R"({"scene": "MainMenu", "objects": [{"id": "m", "name": "MenuMarker"}]})");
        SceneTestContext::Setup setup;
        setup.assetsDir = assets.path();
        ctx = std::make_unique<SceneTestContext>(setup);
        ctx->load("Splash");
        return *ctx;
    }

    // Declared before ctx so that it is destroyed after it: the folder outlives the context that
    // loads from it.
    TempDir assets;
    std::unique_ptr<SceneTestContext> ctx;
};

}  // namespace

TEST_F(SplashFixture, ShowsThePictureAndLoadsTheMenuAfterThreeSeconds) {
    SceneTestContext& game = start(true);
    LogCapture log;
    game.step();
    const splashs* splash = game.find<splashs>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->splash);
    EXPECT_TRUE(splash->splash->activeInHierarchy());

    // The frame stepped above counts too, so 2.9 s plus one frame must stay below 3. The next 0.15
    // s carries the total past it.
    game.stepSeconds(2.9f);
    EXPECT_EQ(game.scene().name(), "Splash") << "not before its three seconds";
    game.stepSeconds(0.15f);
    EXPECT_EQ(game.scene().name(), "MainMenu");
    EXPECT_NE(game.object("MenuMarker"), nullptr);
    EXPECT_EQ(game.object("SplashCanvas"), nullptr) << "the splash is gone with its scene";
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SplashFixture, AMissingMenuEndsTheRunWithOneErrorLine) {
    SceneTestContext& game = start(false);
    LogCapture log;
    game.stepSeconds(3.1f);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors().front().find("\"MainMenu\""), std::string::npos) << log.errors().front();
    EXPECT_TRUE(game.runtime().quitRequested());
    EXPECT_EQ(game.runtime().exitCode(), 1);
    // Further frames would add more error lines if the splash kept asking for the missing scene.
    game.step(3);
    EXPECT_EQ(log.errors().size(), 1u) << "asked once, failed once";
}

TEST(Splash, ThePictureIsShownEvenWhenTheSceneLeftItHidden) {
    SceneTestContext game;
    game.loadJson(R"({"objects": [
        {"id": "s", "name": "Splash", "components": [{"type": "splashs", "splash": "#pic"}]},
        {"id": "pic", "name": "Picture", "active": false}]})");
    game.step();
    EXPECT_TRUE(game.object("Picture")->activeInHierarchy());
}
