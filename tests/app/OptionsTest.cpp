/*
 * Calls parseOptions in-process, without starting the game, and checks the Options it returns.
 * Every test goes through parse(), which puts the program name in front of the words. A refused
 * command line is known by a non-empty error, an accepted one by an empty error and the fields it
 * fills in.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

Options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "vantrel");
    return parseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, TheGameStartsOnTheSplash) {
    const Options o = parse({"--headless"});
    EXPECT_EQ(o.scene, "Splash");
    // The default scene must stay distinguishable from the same scene asked for with --scene.
    EXPECT_FALSE(o.sceneGiven);
}

// The autopilot either plays one given level in the gameplay scene, or takes over each level another
// scene (the menu) starts.
TEST(Options, TheAutopilotPlaysAGivenLevelOrTakesOverTheLevelsAnotherSceneStarts) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // a word of the error, or nullptr for none
        const char* scene;
        bool takesOver;
    };
    // Without --scene, a level is enough and the gameplay scene is chosen. Naming another scene
    // turns the takeover on, with or without a level. Naming the gameplay scene without a level is
    // refused, as is level 10 even when the menu is to start it.
    const Case cases[] = {
        {{"--autopilot", "--level", "3"}, nullptr, "SmallCity (Touch) 1", false},
        {{"--autopilot", "--level", "3", "--scene", "RideTest"}, nullptr, "RideTest", true},
        {{"--autopilot", "--scene", "Splash"}, nullptr, "Splash", true},
        {{"--autopilot", "--scene", "MainMenu", "--level", "2"}, nullptr, "MainMenu", true},
        {{"--autopilot"}, "--autopilot", "", false},
        {{"--autopilot", "--scene", "SmallCity (Touch) 1"}, "--autopilot", "", false},
        {{"--autopilot", "--scene", "MainMenu", "--level", "10"}, "--autopilot", "", false},
        {{"--autopilot", "--scene", "MainMenu", "--ride-on", "--frames", "9"}, "--ride-on", "", false},
        {{"--autopilot", "--level", "1", "--ride-on", "--frames", "9"},
         nullptr,
         "SmallCity (Touch) 1",
         false},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        const Options o = parse(c.args);
        // When an error is expected, only the word in it is checked; the case's scene and
        // takesOver are placeholders and are not compared.
        if (c.error) {
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
            continue;
        }
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.scene, c.scene);
        EXPECT_EQ(o.autopilotTakesOver, c.takesOver);
    }
}

TEST(Options, ThePurchaseConfirmationIsAnsweredByThePlayerUnlessTheCommandLineSaysYesOrNo) {
    EXPECT_EQ(parse({"--headless"}).purchaseAnswer, "ask");
    EXPECT_EQ(parse({"--purchase-answer", "confirm"}).purchaseAnswer, "confirm");
    // An unknown answer must be met with the list of accepted ones.
    EXPECT_NE(parse({"--purchase-answer", "yes"}).error.find("ask, confirm or cancel"), std::string::npos);
    EXPECT_EQ(parse({"--purchase-ledger", "account.db"}).purchaseLedger, "account.db");
}

}  // namespace
