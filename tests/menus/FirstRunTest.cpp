#include "menus/MainMenuTestScene.h"

#include "platform/services/KeyValueStore.h"

namespace {

using Strings = std::vector<std::string>;

class FirstRunTest : public MainMenuTest {};

// Offered once the notice is confirmed, also when that happens during this visit; never again once
// chosen. The choice runs the menu's own mode handler.
TEST_F(FirstRunTest, TheControlModeChoiceIsOfferedOnceAfterTheNotice) {
    const struct {
        const char* button;
        int mode;
        const char* tick;
    } cases[] = {{"FirstRunSimple", 0, "simpletick"},
                 {"FirstRunSteer", 1, "steertick"},
                 {"FirstRunAccel", 2, "acceltick"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        relaunch();
        ctx.prefs().deleteAll();
        loadMenu();
        ctx.step(3);
        EXPECT_FALSE(shown("FirstRunModePanel")) << "not before the notice is confirmed";

        ctx.prefs().setInt("GDRPEnable", 1);  // what the notice's OK stores
        ctx.step();
        EXPECT_TRUE(shown("FirstRunModePanel"));
        click(c.button);
        EXPECT_FALSE(shown("FirstRunModePanel"));
        EXPECT_EQ(Constant::ControlModeDecider, c.mode);
        EXPECT_EQ(shownOf({"simpletick", "steertick", "acceltick"}), Strings{c.tick});
        EXPECT_EQ(ctx.prefs().getInt(FirstRunControlMode::kChoiceKey, -1), c.mode);

        // The next launch: not offered, and the mode starts from the simple buttons as every launch.
        relaunch();
        loadMenu();
        ctx.step(3);
        EXPECT_FALSE(shown("FirstRunModePanel"));
        EXPECT_EQ(Constant::ControlModeDecider, 0);
    }
}

TEST_F(FirstRunTest, ALaunchAfterAConfirmationWithoutAChoiceOffersItAtOnce) {
    ctx.prefs().setInt("GDRPEnable", 1);
    loadMenu();
    EXPECT_TRUE(shown("FirstRunModePanel"));
    // Hidden by hand (the back key, a script): it does not come back within the visit.
    named("FirstRunModePanel").setActive(false);
    ctx.step(3);
    EXPECT_FALSE(shown("FirstRunModePanel"));
}

TEST_F(FirstRunTest, AModeOutsideTheThreeIsTheSimpleButtons) {
    ctx.prefs().setInt("GDRPEnable", 1);
    loadMenu();
    LogCapture log;
    ctx.find<FirstRunControlMode>()->Choose(5);
    EXPECT_EQ(Constant::ControlModeDecider, 0);
    EXPECT_EQ(ctx.prefs().getInt(FirstRunControlMode::kChoiceKey, -1), 0);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
