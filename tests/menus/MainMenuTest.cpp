#include "menus/MainMenuTestScene.h"

#include "platform/services/KeyValueStore.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

bool has(const Strings& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Start-up by what the store holds: the privacy notice, the ad start, the showcase after 0.4 s, the
// keys a first launch writes and the English tick.
TEST_F(MainMenuTest, StartUpFollowsTheConfirmedNotice) {
    const struct {
        const char* name;
        int gdrp;  // -1: absent
        bool notice, bikes;
        Strings adsStart;
    } cases[] = {
        {"first launch", -1, true, false, {}},
        {"notice never confirmed", 0, true, false, {}},
        {"notice confirmed", 1, false, true, {"start 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().deleteAll();
        if (c.gdrp >= 0) ctx.prefs().setInt("GDRPEnable", c.gdrp);
        lastCardsShown = true;
        loadMenu();

        EXPECT_EQ(shown("GDPRPopup"), c.notice);
        Strings starts;
        for (const std::string& call : doubles.ads->calls)
            if (call.rfind("start", 0) == 0) starts.push_back(call);
        EXPECT_EQ(starts, c.adsStart);
        EXPECT_EQ(has(doubles.ads->calls, "strip 0"), c.gdrp == 1) << "no ad before the notice is answered";
        EXPECT_EQ(doubles.analytics->events, Strings{"design MainMenu"});

        ctx.stepSeconds(0.3f);
        EXPECT_FALSE(shown("Bikes")) << "not before 0.4 s";
        ctx.stepSeconds(0.15f);
        EXPECT_EQ(shown("Bikes"), c.bikes);

        KeyValueStore& store = ctx.prefs();
        for (const char* key : {"Bike2", "Bike3", "Bike4", "Bike5"}) {
            EXPECT_TRUE(store.hasKey(key)) << key;
            EXPECT_EQ(store.getInt(key, -1), 0) << key;
        }
        EXPECT_EQ(store.getString("Language", ""), "English");
        EXPECT_EQ(shownOf(ticks()), Strings{"Tick10"});
        EXPECT_EQ(store.getInt("CoinsController", -1), 1000);
        EXPECT_EQ(coinsText(), "1000");
        EXPECT_FALSE(store.hasKey("LevelController")) << "written when the level list first opens";
        // The first three cards go; the last two stay as the scene has them.
        EXPECT_EQ(shownOf(cards()), (Strings{"BikeSpec4", "BikeSpec5"}));
        EXPECT_TRUE(ctx.find<BikeRotation>()->enabled());
    }
}

TEST_F(MainMenuTest, StartUpKeepsStoredOwnershipAndLanguage) {
    ctx.prefs().setInt("Bike3", 1);
    ctx.prefs().setString("Language", "Korean");
    loadMenu();
    EXPECT_EQ(ctx.prefs().getInt("Bike3", 0), 1);
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "Korean");
    EXPECT_EQ(doubles.phrases->currentLanguage(), "Korean");
    EXPECT_EQ(shownOf(ticks()), Strings{"Tick8"});
}

// The control mode is a static: it comes back with the menu and only its tick is shown.
TEST_F(MainMenuTest, TheChosenControlModeShowsOnlyItsTick) {
    const struct {
        int mode;
        const char* tick;
    } cases[] = {{0, "simpletick"}, {1, "steertick"}, {2, "acceltick"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        Constant::ControlModeDecider = c.mode;
        loadMenu();
        EXPECT_EQ(shownOf({"simpletick", "steertick", "acceltick"}), Strings{c.tick});
        EXPECT_EQ(Constant::ControlModeDecider, c.mode);
    }
}

TEST_F(MainMenuTest, ReturningFromALevelWithSteerChosenShowsTheSteerTick) {
    loadMenu();
    menu().Steer();
    loadGameplay();
    EXPECT_EQ(Constant::ControlModeDecider, 1) << "the level keeps the mode";
    loadMenu();
    EXPECT_EQ(shownOf({"simpletick", "steertick", "acceltick"}), Strings{"steertick"});
}

TEST_F(MainMenuTest, ModeButtonsSetTheModeAndTheirTick) {
    loadMenu();
    const struct {
        void (MainMenuUIController::*handler)();
        int mode;
        const char* tick;
    } cases[] = {{&MainMenuUIController::Accel, 2, "acceltick"},
                 {&MainMenuUIController::Steer, 1, "steertick"},
                 {&MainMenuUIController::Simple, 0, "simpletick"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tick);
        (menu().*c.handler)();
        EXPECT_EQ(Constant::ControlModeDecider, c.mode);
        EXPECT_EQ(shownOf({"simpletick", "steertick", "acceltick"}), Strings{c.tick});
    }
}

// Sound off lasts only until a level starts: the gameplay start-up turns the switch back on.
TEST_F(MainMenuTest, SoundTurnedOffInTheMenuIsOnAgainAfterALevel) {
    loadMenu();
    EXPECT_TRUE(shown("UnpressedSound"));
    EXPECT_FALSE(shown("PressedSound"));
    menu().UnpressedSounds();
    EXPECT_FALSE(Constant::MuteManager);
    EXPECT_EQ(masterVolume(), 0.0f);
    EXPECT_EQ(shownOf({"PressedSound", "UnpressedSound"}), Strings{"PressedSound"});

    loadMenu();
    EXPECT_EQ(shownOf({"PressedSound", "UnpressedSound"}), Strings{"PressedSound"}) << "kept within the menu";
    EXPECT_EQ(masterVolume(), 0.0f);

    loadGameplay();
    EXPECT_TRUE(Constant::MuteManager);
    loadMenu();
    EXPECT_EQ(shownOf({"PressedSound", "UnpressedSound"}), Strings{"UnpressedSound"});
    EXPECT_EQ(masterVolume(), 1.0f);

    menu().UnpressedSounds();
    menu().PressedSounds();
    EXPECT_TRUE(Constant::MuteManager);
    EXPECT_EQ(masterVolume(), 1.0f);
    EXPECT_EQ(shownOf({"PressedSound", "UnpressedSound"}), Strings{"UnpressedSound"});
}

// The back key opens the exit dialog on the front page only; the ad before it only without the
// remove-ads purchase and once the privacy notice was answered.
TEST_F(MainMenuTest, TheBackKeyOpensTheExitDialogOnTheFrontPageOnly) {
    const struct {
        const char* name;
        bool confirmed;  // the privacy notice; no ad before it is answered
        int removeAds;
        bool onBikePage;
        bool dialog;
        int interstitials;
    } cases[] = {
        {"front page", true, 0, false, true, 1},
        {"front page, remove-ads bought", true, 1, false, true, 0},
        {"bike page", true, 0, true, false, 0},
        {"front page under the unanswered notice", false, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().setInt("GDRPEnable", c.confirmed ? 1 : 0);
        ctx.prefs().setInt("RemoveAds", c.removeAds);
        loadMenu();
        if (c.onBikePage) menu().Play();
        ctx.step();  // the frame of the tap
        pressBack();
        EXPECT_EQ(shown("KeyEscapePopuP"), c.dialog);
        EXPECT_EQ(shown("MenuBikes"), !c.dialog);
        EXPECT_EQ(doubles.ads->count("interstitial 0"), c.interstitials);
        EXPECT_EQ(doubles.ads->count("interstitial"), c.interstitials);
    }
    menu().NoForEscape();
    EXPECT_FALSE(shown("KeyEscapePopuP"));
    EXPECT_TRUE(shown("MenuBikes"));
    EXPECT_FALSE(doubles.application->quitAsked);
}

// The back key does one thing per press: a panel's or page's own back button, or else the exit
// dialog on the front page.
TEST_F(MainMenuTest, TheBackKeyClosesWhatIsOpenBeforeItOffersToQuit) {
    ctx.prefs().setInt("GDRPEnable", 1);
    loadMenu();
    menu().option();
    ctx.step();  // each tap has its frame
    pressBack();
    EXPECT_FALSE(shown("OptionPanel"));
    EXPECT_TRUE(shown("MenuBikes"));
    EXPECT_FALSE(shown("KeyEscapePopuP"));

    menu().Play();
    ctx.step();
    pressBack();
    EXPECT_TRUE(Constant::exit) << "the bike page's Back";
    EXPECT_TRUE(shown("MainMenuPlayButton"));
    EXPECT_FALSE(shown("KeyEscapePopuP"));

    pressBack();
    EXPECT_TRUE(shown("KeyEscapePopuP"));
    pressBack();
    EXPECT_FALSE(shown("KeyEscapePopuP")) << "the dialog's No";
    EXPECT_TRUE(shown("MenuBikes"));
    EXPECT_EQ(doubles.ads->count("interstitial 0"), 1);
    EXPECT_FALSE(doubles.application->quitAsked);
}

// One press, one step back, whether the scene's back key runs before or after the menu and whether
// it or the menu closes the exit dialog: a panel closes alone, the bike page goes back alone, the
// front page opens the dialog and the next press closes it, as often as the player likes.
TEST_F(MainMenuTest, EachBackKeyPressGoesBackOneStepInAnyUpdateOrder) {
    for (bool after : {false, true})
        for (bool withExitNo : {true, false}) {
            SCOPED_TRACE(std::string(after ? "back key after the menu" : "back key before the menu") +
                         (withExitNo ? ", it has the dialog's No" : ", the menu closes the dialog"));
            relaunch();
            backKeyAfterMenu = after;
            backKeyPressesExitNo = withExitNo;
            ctx.prefs().setInt("GDRPEnable", 1);
            loadMenu();
            const struct {
                std::string tap;  // before the press: "option", "Play" or none
                Strings shownAfter, hiddenAfter;
            } presses[] = {
                {"option", {"MenuBikes"}, {"OptionPanel", "KeyEscapePopuP"}},
                {"Play", {"MainMenuPlayButton", "MenuBikes"}, {"BGimage", "KeyEscapePopuP"}},
                {"", {"KeyEscapePopuP"}, {"MenuBikes"}},
                {"", {"MenuBikes"}, {"KeyEscapePopuP"}},
                {"", {"KeyEscapePopuP"}, {"MenuBikes"}},
                {"", {"MenuBikes"}, {"KeyEscapePopuP"}},
            };
            int n = 0;
            for (const auto& p : presses) {
                SCOPED_TRACE("press " + std::to_string(++n));
                if (p.tap == "option") menu().option();
                if (p.tap == "Play") menu().Play();
                if (!p.tap.empty()) ctx.step();  // the frame of the tap
                pressBack();
                for (const std::string& s : p.shownAfter) EXPECT_TRUE(shown(s)) << s;
                for (const std::string& s : p.hiddenAfter) EXPECT_FALSE(shown(s)) << s;
            }
            EXPECT_EQ(doubles.ads->count("interstitial 0"), 2) << "one for each time the dialog opened";
            EXPECT_FALSE(doubles.application->quitAsked);
        }
}

TEST_F(MainMenuTest, YesOfTheExitDialogQuits) {
    loadMenu();
    pressBack();
    menu().YesForEscape();
    EXPECT_TRUE(doubles.application->quitAsked);
}

// Each panel handler with what it shows and hides; the menu body comes back with every close.
TEST_F(MainMenuTest, PanelsOpenOverTheHiddenMenuBodyAndCloseAgain) {
    using M = MainMenuUIController;
    const struct {
        void (M::*handler)();
        const char* name;
        Strings shownAfter, hiddenAfter;
    } steps[] = {
        {&M::option, "option", {"OptionPanel"}, {"MenuBikes"}},
        {&M::setting, "setting", {"languageSetting", "OptionPanel"}, {"MenuBikes"}},
        {&M::cancel, "cancel", {"MenuBikes"}, {"OptionPanel", "languageSetting"}},
        {&M::option, "option", {"OptionPanel"}, {"MenuBikes"}},
        {&M::Sounds, "Sounds", {"SoundPanel"}, {"OptionPanel", "MenuBikes"}},
        {&M::cancel1, "cancel1", {"MenuBikes"}, {"SoundPanel"}},
        {&M::ControlMode, "ControlMode", {"ControlModePanel"}, {}},
        {&M::ControlModeOff, "ControlModeOff", {}, {"ControlModePanel"}},
        {&M::store, "store", {"storePanel"}, {"MenuBikes"}},
        {&M::cancel2, "cancel2", {"MenuBikes"}, {"inapp"}},
        {&M::cancel3, "cancel3", {"MenuBikes"}, {"BonusPanel"}},
        {&M::OnWithdrawButtonClicked, "OnWithdrawButtonClicked", {"SettingsPopup"}, {}},
        {&M::OnSettingsNoClicked, "OnSettingsNoClicked", {}, {"SettingsPopup"}},
        {&M::ReviveCross, "ReviveCross", {}, {"VideoIsNotAvailable"}},
        {&M::RevivePanelCancel, "RevivePanelCancel", {"MenuBikes"}, {"VideoNotAvailAblePanel"}},
    };
    loadMenu();
    named("VideoIsNotAvailable").setActive(true);
    named("VideoNotAvailAblePanel").setActive(true);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        (menu().*s.handler)();
        for (const std::string& n : s.shownAfter) EXPECT_TRUE(shown(n)) << n;
        for (const std::string& n : s.hiddenAfter) EXPECT_FALSE(shown(n)) << n;
    }
    EXPECT_FALSE(doubles.ads->started()) << "the notice was never confirmed";
}

TEST_F(MainMenuTest, StoreLinksGoToTheConfiguredHost) {
    loadMenu();
    menu().MoreApps();
    menu().RateUs();
    menu().Drovik();
    menu().storeHost = "https://store.example/";
    menu().RateUs();
    EXPECT_EQ(doubles.application->opened,
              (Strings{"https://play.vantrel.example/store/apps/developer?id=Kolva+Games",
                       "https://play.vantrel.example/store/apps/details?id=com.rozuzoriru.vantrel",
                       "https://play.vantrel.example/store/apps/details?id=com.rozuzoriru.drovik",
                       "https://store.example/store/apps/details?id=com.rozuzoriru.vantrel"}));
}

TEST_F(MainMenuTest, AWatchedVideoPaysFiftyCoins) {
    loadMenu();
    menu().RewardAfterVideo();
    EXPECT_EQ(ctx.prefs().getInt("CoinsController", 0), 1050);
    ctx.step();
    EXPECT_EQ(coinsText(), "1050");

    // Near the store's limit the balance stops at it rather than wrapping round to a debt.
    ctx.prefs().setInt("CoinsController", 2147483647 - 10);
    menu().RewardAfterVideo();
    EXPECT_EQ(ctx.prefs().getInt("CoinsController", 0), 2147483647);
}

// Withdrawing brings the notice back in its first state, now and at the next start, and the ads
// stop personalising at once.
TEST_F(MainMenuTest, WithdrawingConsentTakesEffectNowAndAtTheNextStart) {
    ctx.prefs().setInt("GDRPEnable", 1);
    loadMenu();
    ASSERT_TRUE(doubles.ads->personalised());
    named("AccetptButton").setActive(false);
    named("AfterAccetpt").setActive(true);
    named("OkButton").setActive(false);
    named("AfterOk").setActive(true);

    menu().OnWithdrawButtonClicked();
    menu().OnSettingsYesClicked();
    EXPECT_FALSE(shown("SettingsPopup"));
    EXPECT_EQ(shownOf({"GDPRPopup", "AccetptButton", "AfterAccetpt", "OkButton", "AfterOk"}),
              (Strings{"GDPRPopup", "AccetptButton", "OkButton"}));
    EXPECT_EQ(ctx.prefs().getInt("GDRPEnable", -1), 0);
    EXPECT_FALSE(doubles.ads->personalised());
    EXPECT_TRUE(has(doubles.ads->calls, "start 0"));
    EXPECT_FALSE(doubles.ads->bigBannerConsent());
    EXPECT_FALSE(Constant::gdrp);

    // A level and the menu again in the same launch raise nothing.
    loadGameplay();
    loadMenu();
    EXPECT_TRUE(shown("GDPRPopup"));
    EXPECT_EQ(doubles.ads->count("start 1"), 1) << "only the one before the withdrawal";
    EXPECT_FALSE(doubles.ads->personalised());

    relaunch();
    loadMenu();
    EXPECT_TRUE(shown("GDPRPopup"));
    EXPECT_EQ(doubles.ads->count("start"), 0) << "no consent until the notice is confirmed again";
    ctx.stepSeconds(0.5f);
    EXPECT_FALSE(shown("Bikes"));
}

TEST_F(MainMenuTest, ChangeLanguageShowsOneTickAndStoresWhatThePhraseTableTook) {
    loadMenu();
    const struct {
        const char* language;
        Strings ticks;
    } cases[] = {
        {"Korean", {"Tick8"}},
        {"Spanish", {"Tick0"}},
        {"German", {"Tick9"}},
        {"English", {"Tick10"}},
        // Names match exactly: these change no tick.
        {"english", {"Tick10"}},
        {"Klingon", {"Tick10"}},
        {"", {"Tick10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        menu().Change_Language(c.language);
        EXPECT_EQ(shownOf(ticks()), c.ticks);
        EXPECT_EQ(doubles.phrases->currentLanguage(), c.language);
        EXPECT_EQ(ctx.prefs().getString("Language", "?"), c.language);
    }
}

// A stored language nobody knows: one line, the ticks as the scene has them, the menu runs on.
TEST_F(MainMenuTest, AnUnknownStoredLanguageLeavesTheTicksAndTheMenuWorks) {
    ctx.prefs().setString("Language", "Klingon");
    LogCapture log;
    loadMenu();
    int lines = 0;
    for (const std::string& l : log.lines()) lines += l.find("\"Klingon\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(shownOf(ticks()).empty());
    EXPECT_EQ(ctx.prefs().getString("Language", ""), "Klingon");
    menu().Play();
    EXPECT_TRUE(shown("BikeSelectionNextButton"));
    menu().Change_Language("French");
    EXPECT_EQ(shownOf(ticks()), Strings{"Tick1"});
}

}  // namespace
