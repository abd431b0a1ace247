// The real menu scene "MainMenu": it loads cleanly, every widget its components need is wired and
// named as the input scripts expect, every button reaches its handler, the starting states are the
// ones the components rely on, and every text fits its widget on a 16:9 and a 20:9 screen.
#include "level/CameraController.h"
#include "level/StateDump.h"
#include "menus/BikeSelectionUI.h"
#include "menus/FirstRunControlMode.h"
#include "menus/GDRPPopupCallbacks.h"
#include "menus/LevelSelectionUIController.h"
#include "menus/LevelsController.h"
#include "menus/MainMenuUIController.h"
#include "menus/levelstarts.h"
#include "menus/upperbar.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/HandlerBinding.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/HouseAds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "state/Constant.h"
#include "support/NamedFields.h"
#include "support/SceneTestContext.h"

#include "bike/BikeControl.h"
#include "game/KeyButtons.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <variant>

namespace {

// Loads the real scene by name and drives it as a player would, through its buttons and the back
// key. Statics are reset around each test; stored values are not cleared by the helpers, so a test
// can write its own before loading and must clear them itself when it loads more than once.
class MenuScene : public ::testing::Test {
protected:
    // The chosen bike and the values in Constant are process-wide, so another test could have left
    // them changed. TearDown does the same for whoever comes next.
    void SetUp() override {
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
    }
    void TearDown() override {
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
    }
    // A launch with the notice confirmed and the first-run choice made, so that the front page shows.
    void loadConfirmed() {
        // Both values must be stored before the load, because the menu decides while starting
        // whether to put up the notice. Other stored values are left as they are, which lets a
        // test prepare coins or levels first.
        ctx.prefs().setInt("GDRPEnable", 1);
        ctx.prefs().setInt(FirstRunControlMode::kChoiceKey, 0);
        ctx.load("MainMenu");
        // Gives start-up half a second of frames to settle before a test looks at the scene.
        ctx.stepSeconds(0.5f);
    }
    // Throws instead of returning null, so a misspelt name ends the test with that name in the
    // message and callers can use the reference directly.
    GameObject& object(const std::string& name) {
        GameObject* o = ctx.object(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    // Takes the parents into account, so a widget inside a closed panel counts as hidden even if
    // its own flag is set.
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    // Refuses to press what a player could not reach. A failed assertion here leaves only this
    // helper; the failure is recorded, but the calling test carries on. The step afterwards lets
    // the effects of the click take place before the next check.
    void click(const std::string& name) {
        Button* b = object(name).getComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isActiveAndEnabled()) << name << " is not on screen";
        b->click();
        ctx.step();
    }
    // Press and release each get a frame, so two calls in a row count as two presses.
    void pressBack() {
        ctx.runtime().system<InputSystem>()->scriptKey(KeyCode::Escape, true);
        ctx.step();
        ctx.runtime().system<InputSystem>()->scriptKey(KeyCode::Escape, false);
        ctx.step();
    }
    SceneTestContext ctx;
};

// Runs both launches in one context, clearing the store before each pass so that the second does
// not depend on what the first wrote. The capture starts before the load, so messages from
// start-up are included.
TEST_F(MenuScene, LoadsWithoutAnErrorOnAFirstLaunchAndAfterTheNotice) {
    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "notice confirmed" : "first launch");
        ctx.prefs().deleteAll();
        LogCapture log;
        if (confirmed)
            loadConfirmed();
        else {
            ctx.load("MainMenu");
            ctx.stepSeconds(0.5f);
        }
        EXPECT_EQ(ctx.scene().name(), "MainMenu");
        // The message is evaluated only when the check fails, that is when there is at least one
        // error, so front() is never called on an empty list.
        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        // The notice and the bike on display are opposites: exactly one of them shows after either
        // launch. The Play button is there in both.
        EXPECT_EQ(shown("GDPRPopup"), !confirmed);
        EXPECT_EQ(shown("Bikes"), confirmed) << "the bike on display waits for the notice";
        EXPECT_TRUE(shown("MainMenuPlayButton"));
    }
}

// Compares the names of the unset reference fields with the set expected for each component. The
// match is exact in both directions: a reference that gets lost fails, and so does a field from
// the list of exceptions once it is wired, which is the signal to take it off that list.
TEST_F(MenuScene, EveryWidgetTheMenuNeedsIsWired) {
    loadConfirmed();
    // Texts of the video offer and the bike page's titles: their widgets come later.
    const std::set<std::string> laterPanels = {"_Revive", "_Bike", "_Bike1"};
    // The second member names the fields that may be empty; {} means that everything must be
    // wired.
    struct Case {
        Component* component;
        std::set<std::string> unwired;
    };
    const Case cases[] = {
        {ctx.find<MainMenuUIController>(), laterPanels},
        {ctx.find<BikeSelectionUI>(), {}},
        {ctx.find<upperbar>(), {}},
        {ctx.find<LevelsController>(), {}},
        {ctx.find<LevelSelectionUIController>(), {}},
        {ctx.find<FirstRunControlMode>(), {}},
        {ctx.find<GDRPPopupCallbacks>(), {}},
        {ctx.find<CameraController>(), {}},
        {ctx.find<KeyButtons>(), {}},
    };
    for (const Case& c : cases) {
        // Fatal, because the lines after it dereference the component; a null means that the scene
        // has no such component at all.
        ASSERT_NE(c.component, nullptr);
        SCOPED_TRACE(ctx.runtime().registry().nameOf(*c.component));
        EXPECT_EQ(NamedFields::empty(*c.component, ctx.runtime()), c.unwired);
    }
    // The argument true includes inactive objects, which is needed here because the level list is
    // closed.
    auto stars = ctx.scene().findObjectsOfType<levelstarts>(true);
    EXPECT_EQ(stars.size(), 10u);
    for (levelstarts* s : stars) EXPECT_TRUE(NamedFields::empty(*s, ctx.runtime()).empty());

    const auto& menu = *ctx.find<MainMenuUIController>();
    EXPECT_EQ(menu.BikesSpecifications.size(), 5u);
    // Fatal, unlike the count before it, because the loop below indexes all eleven entries.
    ASSERT_EQ(menu.Tick.size(), 11u);
    // The order matters, not just the names: tick i must belong to language i of kLanguages.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(menu.Tick[static_cast<std::size_t>(i)]->name(),
                  std::string("Tick_") + MainMenuUIController::kLanguages[i]);
    const auto& page = *ctx.find<BikeSelectionUI>();
    EXPECT_EQ(page.bikes.size(), 5u);
    EXPECT_EQ(page.bikesSpecifications.size(), 5u);
    // Compares the entries themselves, not just their number, so the two components must list the
    // same objects in the same order.
    EXPECT_EQ(page.bikesSpecifications, menu.BikesSpecifications) << "one card per bike for both";
    const auto& levels = *ctx.find<LevelsController>();
    EXPECT_EQ(levels.LevelSelectionButton.size(), 10u);
    EXPECT_EQ(levels.Lock.size(), 10u);
    EXPECT_EQ(levels.obj.size(), 10u);
}

// Scripts and tests tap widgets by object name: an object a field points at carries the field's name.
TEST_F(MenuScene, ReferencedObjectsAreNamedAfterTheirFields) {
    loadConfirmed();
    // The exceptions, from field name to object name. The coin bar's "Bike2", for instance, points
    // at the object "BikeLock2". A field missing from this map must match its object's name
    // exactly.
    const std::map<std::string, std::string> renamed = {{"coins", "CoinsText"},   {"Bike2", "BikeLock2"},
                                                        {"Bike3", "BikeLock3"},   {"Bike4", "BikeLock4"},
                                                        {"Bike5", "BikeLock5"},   {"Price2", "Bike2Price"},
                                                        {"Price3", "Bike3Price"}, {"Price4", "Bike4Price"},
                                                        {"Price5", "Bike5Price"}, {"menu", "MenuManager"}};
    Component* const components[] = {ctx.find<MainMenuUIController>(), ctx.find<BikeSelectionUI>(),
                                     ctx.find<upperbar>(), ctx.find<LevelSelectionUIController>(),
                                     ctx.find<FirstRunControlMode>()};
    for (Component* c : components) {
        SCOPED_TRACE(ctx.runtime().registry().nameOf(*c));
        // Gives the fields as JSON, keyed by field name, where a reference appears as the name of
        // its object.
        const Json fields = NamedFields::of(*c, ctx.runtime());
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            // Texts are named for what they say; plain values (the store's host) are no objects.
            if (!it->is_string() || it.key()[0] == '_' || !ctx.object(it->get<std::string>())) continue;
            // A field without an entry is compared with its own key: "Buy2" must point at "Buy2",
            // while "Price2" is looked up and must point at "Bike2Price".
            const auto r = renamed.find(it.key());
            EXPECT_EQ(it->get<std::string>(), r == renamed.end() ? it.key() : r->second) << it.key();
        }
    }
}

TEST_F(MenuScene, EveryNamedButtonCallsItsHandler) {
    loadConfirmed();
    using Arg = HandlerBinding::Argument;
    // A button by object name, and what its first binding must call. An argument of {} is the
    // default value, expected where the handler is given nothing.
    struct Case {
        std::string button, component, handler;
        Arg arg;
    };
    // A table of the buttons by name. Renaming a widget or a handler in the scene means changing
    // its row here, and the generated rows below follow the same pattern.
    std::vector<Case> cases = {
        {"MainMenuPlayButton", "MainMenuUIController", "Play", {}},
        {"RateUsButton", "MainMenuUIController", "RateUs", {}},
        {"MoreAppsButton", "MainMenuUIController", "MoreApps", {}},
        {"Store", "MainMenuUIController", "store", {}},
        {"Option", "MainMenuUIController", "option", {}},
        {"BikeSelectionNextButton", "BikeSelectionUI", "Play", {}},
        {"BackButton", "BikeSelectionUI", "Back", {}},
        {"ForwardArrow", "BikeSelectionUI", "NextBike", {}},
        {"BackwardArrow", "BikeSelectionUI", "PreviousBike", {}},
        {"LanguageEntry", "MainMenuUIController", "setting", {}},
        {"SoundEntry", "MainMenuUIController", "Sounds", {}},
        {"ControlModeEntry", "MainMenuUIController", "ControlMode", {}},
        {"OptionBack", "MainMenuUIController", "cancel", {}},
        {"WithdrawButton", "MainMenuUIController", "OnWithdrawButtonClicked", {}},
        {"SoundBack", "MainMenuUIController", "cancel1", {}},
        {"PressedSound", "MainMenuUIController", "PressedSounds", {}},
        {"UnpressedSound", "MainMenuUIController", "UnpressedSounds", {}},
        {"SimpleButton", "MainMenuUIController", "Simple", {}},
        {"SteerButton", "MainMenuUIController", "Steer", {}},
        {"AccelButton", "MainMenuUIController", "Accel", {}},
        {"ControlModeClose", "MainMenuUIController", "ControlModeOff", {}},
        {"LanguageBack", "MainMenuUIController", "cancel", {}},
        {"StoreBack", "MainMenuUIController", "cancel2", {}},
        {"BonusClose", "MainMenuUIController", "cancel3", {}},
        {"ExitYes", "MainMenuUIController", "YesForEscape", {}},
        {"ExitNo", "MainMenuUIController", "NoForEscape", {}},
        {"WithdrawYes", "MainMenuUIController", "OnSettingsYesClicked", {}},
        {"WithdrawNo", "MainMenuUIController", "OnSettingsNoClicked", {}},
        {"VideoPanelCancel", "MainMenuUIController", "RevivePanelCancel", {}},
        {"VideoNoticeClose", "MainMenuUIController", "ReviveCross", {}},
        {"AccetptButton", "GDRPPopupCallbacks", "IAcceptedButtonClicked", {}},
        {"AfterOk", "GDRPPopupCallbacks", "AfterOkButtonClicked", {}},
        {"PrivacyLink", "GDRPPopupCallbacks", "OnPrivacyButtonClicked", {}},
        {"FirstRunSimple", "FirstRunControlMode", "ChooseSimple", {}},
        {"FirstRunSteer", "FirstRunControlMode", "ChooseSteer", {}},
        {"FirstRunAccel", "FirstRunControlMode", "ChooseAccel", {}},
        {"BuyYes", "upperbar", "yes", {}},
        {"BuyNo", "upperbar", "no", {}},
        {"ErrorOk", "upperbar", "no", {}},
        {"LevelPlayButton", "LevelSelectionUIController", "LevelSelectionPlayButton", {}},
        {"LevelBackButton", "LevelSelectionUIController", "BackButton", {}},
    };
    // The four Buy buttons share one handler and pass no argument, so the binding does not tell
    // which bike is meant.
    for (int b = 2; b <= 5; ++b)
        cases.push_back({"Buy" + std::to_string(b), "upperbar", "buyButtonClicked", {}});
    // The name counts from one and the argument from zero: "Level1" passes 0 and "Level10" passes
    // 9.
    for (int n = 1; n <= 10; ++n)
        cases.push_back(
            {"Level" + std::to_string(n), "LevelSelectionUIController", "GoingToSelectLevel", n - 1});
    // The language name is used twice, as the end of the button's name and as the text passed to
    // the handler, so both must be spelt as in kLanguages.
    for (const char* language : MainMenuUIController::kLanguages)
        cases.push_back({std::string("Lang_") + language, "MainMenuUIController", "Change_Language",
                         std::string(language)});
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // insert() reports false in second when the name is already in the set, which catches a
        // row entered twice.
        EXPECT_TRUE(names.insert(c.button).second) << "listed twice";
        const Button* button = object(c.button).getComponent<Button>();
        ASSERT_NE(button, nullptr);
        // Fatal, because front() on an empty list is not allowed.
        ASSERT_FALSE(button->onClick.empty());
        // Only the first binding is compared; a button may have more after it.
        const HandlerBinding& first = button->onClick.front();
        EXPECT_EQ(first.componentType(), c.component);
        EXPECT_EQ(first.handlerName(), c.handler);
        EXPECT_EQ(first.argument(), c.arg);
    }
    // Taps land on the first object of a name: no other widget may share one.
    std::map<std::string, int> seen;
    // Counts the buttons of the whole scene by name, inactive ones included, since a hidden
    // duplicate could be the first one found. Names outside the table may repeat without failing
    // the test.
    for (Button* b : ctx.scene().findObjectsOfType<Button>(true)) ++seen[b->gameObject().name()];
    for (const std::string& n : names) EXPECT_EQ(seen[n], 1) << n;
    // Not in the table above, because this test looks only at its state: it must not react until
    // the notice has been accepted.
    EXPECT_FALSE(object("OkButton").getComponent<Button>()->isInteractable()) << "greyed until the tick";
}

// Covers what the table of named buttons does not: all bindings of all buttons in the scene, not
// only the first binding of the listed ones. A button with no binding passes, because the inner
// loop then has nothing to check.
TEST_F(MenuScene, EveryBindingReachesALiveHandler) {
    loadConfirmed();
    for (Button* button : ctx.scene().findObjectsOfType<Button>(true)) {
        SCOPED_TRACE(button->gameObject().name());
        for (const HandlerBinding& b : button->onClick)
            EXPECT_TRUE(b.isBound()) << b.componentType() << "." << b.handlerName();
    }
}

// What the components leave as the scene has it: the page widgets hidden until their page opens,
// the last two stat cards hidden (start-up hides only the first three), the first bike on display,
// the notice in its first state and every level locked until the level list fills it in.
TEST_F(MenuScene, StartsWithEveryPageClosed) {
    // An empty store makes this a first launch, so the notice is up and its widgets can be checked
    // in their first state.
    ctx.prefs().deleteAll();
    ctx.load("MainMenu");
    ctx.stepSeconds(0.5f);
    // Checks each object's own flag, not whether it is visible. A widget inside a closed panel
    // would look hidden anyway, but with its flag set it would appear as soon as the panel opened.
    for (const char* name : {"BGimage",
                             "BikeSelectionNextButton",
                             "BackButton",
                             "ForwardArrow",
                             "BackwardArrow",
                             "OptionPanel",
                             "SoundPanel",
                             "languageSetting",
                             "ControlModePanel",
                             "storePanel",
                             "BonusPanel",
                             "KeyEscapePopuP",
                             "VideoNotAvailAblePanel",
                             "VideoIsNotAvailable",
                             "SettingsPopup",
                             "buyPopup",
                             "Error",
                             "LevelSelectionImage",
                             "LoadingAfterClickPlayButton",
                             "FirstRunModePanel",
                             "AfterAccetpt",
                             "AfterOk",
                             "PressedSound",
                             "Specification4",
                             "Specification5"})
        EXPECT_FALSE(object(name).activeSelf()) << name;
    // Here too it is the own flag that counts, so an object may pass while a closed parent keeps
    // it off the screen.
    for (const char* name : {"GDPRPopup", "AccetptButton", "OkButton", "UnpressedSound", "MenuBikes",
                             "MainMenuBike", "upperbar", "logo", "inapp"})
        EXPECT_TRUE(object(name).activeSelf()) << name;
    // Starts at 2 because the first bike has no lock, Buy button or price.
    for (int b = 2; b <= 5; ++b)
        for (const std::string& w : {"BikeLock" + std::to_string(b), "Buy" + std::to_string(b),
                                     "Bike" + std::to_string(b) + "Price"})
            EXPECT_FALSE(object(w).activeSelf()) << w;
    const auto& page = *ctx.find<BikeSelectionUI>();
    // Only index 0 is active, which agrees with the bike number that SetUp resets to 0.
    for (int b = 0; b < 5; ++b) EXPECT_EQ(page.bikes[static_cast<std::size_t>(b)]->activeSelf(), b == 0);
    // The locked state comes from the scene itself, since the level list has not been opened yet:
    // button off, lock on and no star image showing.
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const std::string level = "Level" + std::to_string(n);
        EXPECT_FALSE(object(level).getComponent<Button>()->interactable);
        EXPECT_TRUE(object("LevelLock" + std::to_string(n)).activeSelf());
        for (int s = 1; s <= 3; ++s) EXPECT_FALSE(object(level + "Star" + std::to_string(s)).activeSelf());
    }
}

// Ties three things together that could drift apart: the prices the page charges, the labels the
// player reads and the coins a new player starts with.
TEST_F(MenuScene, PricesAgreeWithTheirLabelsAndTheStartingCoinsBuyTheSecondBike) {
    loadConfirmed();
    const auto& page = *ctx.find<BikeSelectionUI>();
    // Fatal, because the checks below index all five prices.
    ASSERT_EQ(page.price.size(), 5u);
    EXPECT_EQ(page.price[0], 0);
    EXPECT_LE(page.price[1], upperbar::kStartingCoins);
    // Index 0 is the free bike and has no label, so the loop starts at 1. Each price must be above
    // the one before it, which rules out equal prices too.
    for (int b = 1; b < 5; ++b) {
        SCOPED_TRACE("bike index " + std::to_string(b));
        EXPECT_GT(page.price[static_cast<std::size_t>(b)], page.price[static_cast<std::size_t>(b - 1)]);
        std::vector<std::string> shownTexts;
        // Bike index 1 belongs to "Bike2Price". All texts under that object are collected and
        // compared as a list, so the label must hold exactly one text and that text must be the
        // bare number, without a sign or separator.
        for (Text* t : object("Bike" + std::to_string(b + 1) + "Price").getComponentsInChildren<Text>(true))
            shownTexts.push_back(t->text);
        EXPECT_EQ(shownTexts,
                  std::vector<std::string>{std::to_string(page.price[static_cast<std::size_t>(b)])});
    }
}

// The bikes on display stand still on the turning deck: no riding model, no falling.
TEST_F(MenuScene, TheDisplayedBikesOnlyTurnWithTheDeck) {
    loadConfirmed();
    ctx.runtime().system<InputSystem>()->scriptKey(KeyCode::W, true);  // riding keys must do nothing
    const auto& page = *ctx.find<BikeSelectionUI>();
    GameObject& deck = object("Bikes");
    const float yaw0 = deck.transform().eulerAngles().y;
    ctx.stepSeconds(2);
    ctx.runtime().system<InputSystem>()->scriptKey(KeyCode::W, false);
    // Wraps the difference into the range from -180 to 180, so passing through a full turn does no
    // harm. From 350 to 30 degrees the plain difference is -320, and the remainder is 40.
    const float turned = std::remainder(deck.transform().eulerAngles().y - yaw0, 360.0f);
    EXPECT_NEAR(turned, 40, 1.5) << "20 degrees a second";
    // Goes through all five bikes, not just the one showing, so a hidden one that fell or drifted
    // would be found as well.
    for (const Ref<GameObject>& bike : page.bikes) {
        SCOPED_TRACE(bike->name());
        EXPECT_TRUE(bike->transform().isChildOf(deck.transform()));
        // The rest position is 0.12 above the deck's origin; anything further than 0.01 from it
        // counts as movement.
        EXPECT_LT(glm::length(bike->transform().localPosition() - Vec3(0, 0.12f, 0)), 0.01f);
        const auto* body = bike->getComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        // A kinematic body is not moved by gravity or forces, which is what keeps the bike from
        // falling. The riding control must be off too, so that the held key reaches nothing.
        EXPECT_TRUE(body->isKinematic());
        EXPECT_FALSE(bike->getComponent<BikeControl>()->enabled());
    }
}

// The back key presses the close button of whatever is open, innermost first; the front page itself
// is the menu's (its exit dialog).
TEST_F(MenuScene, TheBackKeyClosesTheInnermostPageOrDialog) {
    // The tap "__back" is not a widget but stands for an earlier press of the back key. The exit
    // dialog case uses it: the first press opens the dialog and the one under test closes it.
    struct Case {
        const char* name;
        std::vector<std::string> taps;
        std::vector<std::string> shownAfter, hiddenAfter;
    };
    // Outside the front page case, KeyEscapePopuP is listed as hidden, because the press that
    // closes a page must not also reach the menu and open the exit dialog. The arrows pick the
    // bike: from index 0, one tap forward leads to "Buy2" and three lead to "Buy4".
    const Case cases[] = {
        {"front page", {}, {"KeyEscapePopuP"}, {"MenuBikes"}},
        {"exit dialog", {"__back"}, {"MenuBikes"}, {"KeyEscapePopuP"}},
        {"option panel", {"Option"}, {"MenuBikes"}, {"OptionPanel", "KeyEscapePopuP"}},
        {"sound panel", {"Option", "SoundEntry"}, {"MenuBikes"}, {"SoundPanel", "KeyEscapePopuP"}},
        {"control modes over the options",
         {"Option", "ControlModeEntry"},
         {"OptionPanel"},
         {"ControlModePanel", "MenuBikes", "KeyEscapePopuP"}},
        {"withdraw question over the options",
         {"Option", "WithdrawButton"},
         {"OptionPanel"},
         {"SettingsPopup", "MenuBikes", "KeyEscapePopuP"}},
        {"languages", {"Option", "LanguageEntry"}, {"MenuBikes"}, {"languageSetting", "KeyEscapePopuP"}},
        {"store", {"Store"}, {"MenuBikes"}, {"storePanel", "KeyEscapePopuP"}},
        {"boosters over the store",
         {"Store", "OpenBoosters"},
         {"storePanel"},
         {"BoosterPanel", "MenuBikes", "KeyEscapePopuP"}},
        {"bike page", {"MainMenuPlayButton"}, {"MainMenuPlayButton", "logo"}, {"BGimage", "KeyEscapePopuP"}},
        {"buy dialog over the bike page",
         {"MainMenuPlayButton", "ForwardArrow", "Buy2"},
         {"BGimage", "MenuBikes"},
         {"buyPopup", "KeyEscapePopuP"}},
        {"not enough coins",
         {"MainMenuPlayButton", "ForwardArrow", "ForwardArrow", "ForwardArrow", "Buy4"},
         {"BGimage", "MenuBikes"},
         {"Error", "KeyEscapePopuP"}},
        {"level list",
         {"MainMenuPlayButton", "BikeSelectionNextButton"},
         {"BGimage", "MainMenuBike", "upperbar"},
         {"LevelSelectionImage", "KeyEscapePopuP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one context, so the statics and the store are put back first; otherwise
        // a bike chosen or a value stored in one case would change the next. loadConfirmed() comes
        // last, because it loads the scene with these values.
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("RemoveAds", 1);
        loadConfirmed();
        for (const std::string& tap : c.taps) {
            if (tap == "__back")
                pressBack();
            else
                click(tap);
        }
        pressBack();
        // Both checks take parents into account, so a panel that went away with its parent counts
        // as hidden.
        for (const std::string& n : c.shownAfter) EXPECT_TRUE(shown(n)) << n;
        for (const std::string& n : c.hiddenAfter) EXPECT_FALSE(shown(n)) << n;
    }
}

// The stored progress as the real menu shows it, read through the state dump the end-to-end runs
// use: the coin bar, the bikes owned, and the level list with three levels open and stars 3, 0, 1.
TEST_F(MenuScene, TheMenuShowsTheStoredProgressAndTheDumpReadsIt) {
    ctx.prefs().setInt("CoinsController", 1234);
    ctx.prefs().setInt("Bike3", 1);
    ctx.prefs().setInt("LevelController", 3);
    // The keys count levels from zero: "Stars0" gets 3, "Stars1" gets 0 and "Stars2" gets 1.
    for (int i : {0, 1, 2}) ctx.prefs().setInt("Stars" + std::to_string(i), std::vector{3, 0, 1}[i]);
    loadConfirmed();
    // The level list has to be open before the dump is read, because its locks and stars are
    // filled in only once the page opens.
    click("MainMenuPlayButton");
    click("BikeSelectionNextButton");
    ASSERT_TRUE(shown("LevelSelectionImage"));

    const Json menu = stateDump(ctx.scene()).at("menu");
    EXPECT_EQ(menu.at("coinsText"), "1234");
    // The stored key counts bikes from one, so "Bike3" is the third entry here. The first bike is
    // owned without any stored value.
    EXPECT_EQ(menu.at("bikesOwned"), Json({true, false, true, false, false}));
    // A stored 3 opens levels 1 to 3.
    const Json open = {true, true, true, false, false, false, false, false, false, false};
    const Json stars = {3, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Collects one value per level in list order, so that a single comparison also catches a
    // missing or extra level.
    Json openRead = Json::array(), starsRead = Json::array();
    for (const Json& level : menu.at("levels")) {
        openRead.push_back(level.at("open"));
        starsRead.push_back(level.at("stars"));
    }
    EXPECT_EQ(openRead, open);
    EXPECT_EQ(starsRead, stars);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        // The lock is the opposite of open: hidden for levels 1 to 3 and shown from level 4.
        EXPECT_EQ(shown("LevelLock" + std::to_string(n)), n > 3);
        // The image number is the star count, so at most one image shows per level. Level 1 with
        // three stars shows only "Level1Star3", level 2 with none shows nothing, and level 3 shows
        // "Level3Star1".
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(shown("Level" + std::to_string(n) + "Star" + std::to_string(s)),
                      stars[static_cast<std::size_t>(n - 1)] == s);
    }
}

// Bad stored values, each in a store that is otherwise sound: one log line more than the sound store
// gives, short, no error, and the player still gets from the front page into a level.
TEST_F(MenuScene, EachBadStoredValueIsOneShortLineAndTheMenuStillLeadsIntoALevel) {
    using Value = std::variant<int, std::string>;
    // One value to store under one key. The variant's type decides whether it is written as a
    // number or as text.
    struct Case {
        const char* name;
        std::string key;
        Value value;
        std::string said;  // a part of the one extra line; empty: the sound store
    };
    // The sound store must stay first, because the later cases are measured against its number of
    // log lines. The megabyte name is 1 << 20 characters, which only a shortened message can
    // report within the line limit. The last name is split after \xe7 because the "a" that follows
    // is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"a sound store", "", 0, ""},
        {"\"Bike3\" of 7", "Bike3", 7, "\"Bike3\" is 7"},
        {"\"LevelController\" of 0", "LevelController", 0, "\"LevelController\" is 0"},
        {"\"LevelController\" of 42", "LevelController", 42, "\"LevelController\" is 42"},
        {"\"LevelController\" of -1", "LevelController", -1, "\"LevelController\" is -1"},
        {"\"Stars4\" of 9", "Stars4", 9, "\"Stars4\" is 9"},
        {"a language nobody knows", "Language", std::string("Klingon"), "\"Klingon\""},
        {"a language name of a megabyte", "Language", std::string(1 << 20, 'x'), "\"xxxxxxxx"},
        {"a language name not in UTF-8", "Language",
         std::string("Fran\xe7"
                     "ais\xff"),
         "Fran"},
    };
    // Set by the first case and read by the rest, so it has to live outside the loop.
    std::size_t soundLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
        ctx.prefs().deleteAll();
        // A valid base for every case, written before the case's own value; the cases for
        // "LevelController" overwrite it.
        ctx.prefs().setInt("LevelController", 5);
        if (!c.key.empty()) {
            // get_if gives null when the variant holds text, which sends the value to the string
            // branch.
            if (const int* n = std::get_if<int>(&c.value))
                ctx.prefs().setInt(c.key, *n);
            else
                ctx.prefs().setString(c.key, std::get<std::string>(c.value));
        }
        // Starts after the store is prepared and before the load, so it catches what the menu says
        // about the stored values while it reads them.
        LogCapture log;
        loadConfirmed();
        click("MainMenuPlayButton");
        // Two taps forward reach bike index 2, whose key is "Bike3". Its lock must show in the
        // case with 7 as well, so that value does not count as owned. The taps back return to the
        // first bike before going on.
        for (int i = 0; i < 2; ++i) click("ForwardArrow");
        EXPECT_TRUE(shown("BikeLock3")) << "bike index 2 is not owned";
        for (int i = 0; i < 2; ++i) click("BackwardArrow");
        click("BikeSelectionNextButton");
        ASSERT_TRUE(shown("LevelSelectionImage"));
        click("Level1");
        // Called directly because click() runs a frame afterwards, and that step would carry out
        // the load and leave no pending scene to check.
        ctx.find<LevelSelectionUIController>()->LevelSelectionPlayButton();  // the load waits for a step
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(ctx.runtime().pendingScene());
        EXPECT_EQ(*ctx.runtime().pendingScene(), "SmallCity (Touch) 1");

        EXPECT_TRUE(log.errors().empty()) << log.errors().front();
        // The limit is in bytes and holds for all lines, not only the one about the bad value. A
        // line that breaks it is cut to 200 in the failure message too.
        for (const std::string& line : log.lines()) EXPECT_LE(line.size(), 200u) << line.substr(0, 200);
        // The sound store only provides the number to compare with; it has no extra line to look
        // for.
        if (c.said.empty()) {
            soundLines = log.lines().size();
            continue;
        }
        // Together with the count below: exactly one line more than usual, and exactly one line
        // that names the value. A second complaint about the same value fails, and so does one
        // that does not say what was wrong.
        EXPECT_EQ(log.lines().size(), soundLines + 1);
        int saying = 0;
        for (const std::string& line : log.lines()) saying += line.find(c.said) != std::string::npos;
        EXPECT_EQ(saying, 1);
    }
}

// On a first launch the back key works over the privacy notice too: the exit dialog opens over it,
// without an ad (none may show before the notice is answered), and the next press closes it.
TEST_F(MenuScene, TheBackKeyOverTheUnansweredNoticeOpensAndClosesTheExitDialogWithoutAnAd) {
    // Put in before the load, so that the menu finds this service when it starts. The runtime
    // takes ownership; the reference is kept to ask the service afterwards what it has shown.
    auto& ads = static_cast<HouseAds&>(
        ctx.runtime().addSystem<AdService>(std::make_unique<HouseAds>(ctx.runtime(), HouseAdsOptions{})));
    LogCapture log;
    // Loaded directly rather than through loadConfirmed(), which would answer the notice in
    // advance.
    ctx.load("MainMenu");
    ctx.stepSeconds(0.5f);
    ASSERT_TRUE(shown("GDPRPopup"));
    pressBack();
    EXPECT_TRUE(shown("KeyEscapePopuP"));
    // This press must close the dialog alone; the notice underneath stays, still unanswered.
    pressBack();
    EXPECT_FALSE(shown("KeyEscapePopuP"));
    EXPECT_TRUE(shown("GDPRPopup"));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the line begins with "ads: ".
    for (const std::string& line : log.lines()) EXPECT_EQ(line.rfind("ads: ", 0), std::string::npos) << line;
    EXPECT_FALSE(ads.bannerShown());
    // The order matters: "AfterOk" starts hidden, and click() fails on a button that is not on
    // screen, so accepting must come first and bring it up.
    click("AccetptButton");
    click("AfterOk");
    EXPECT_FALSE(shown("GDPRPopup"));
    // The same key and value that loadConfirmed() writes, which keeps that shortcut in line with a
    // real answer.
    EXPECT_EQ(ctx.prefs().getInt("GDRPEnable", 0), 1);
    EXPECT_TRUE(ads.personalised());

    // The same key press as before the answer, now with an ad, which shows that the notice was
    // what held it back.
    pressBack();
    EXPECT_TRUE(shown("KeyEscapePopuP"));
    EXPECT_TRUE(ads.interstitialShown()) << "once the notice is answered, the exit dialog's ad comes";
}

// A display size in pixels. The tests use 1280 x 720, which is 16:9, and 2400 x 1080, which is
// 20:9.
struct Screen {
    int width, height;
};

// Each text's lines at the size it is drawn, against its widget's rectangle.
void expectTextsFit(SceneTestContext& ctx, const Screen& screen) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
    Display& display = *ctx.runtime().system<Display>();
    // The new size is set on the display directly and no frame is run; the scale and rectangles
    // below are asked for afterwards, so they must follow it at once.
    display.width = screen.width;
    display.height = screen.height;
    UiSystem& ui = *ctx.runtime().system<UiSystem>();
    int checked = 0;
    // Includes inactive objects, so texts in closed panels are measured without opening them.
    for (Text* text : ctx.scene().findObjectsOfType<Text>(true)) {
        const RectTransform* rt = text->getComponent<RectTransform>();
        // Skips texts without a rectangle to fit into and those with nothing to draw; neither
        // counts as checked.
        if (!rt || text->text.empty()) continue;
        const float scale = ui.textScaleFor(*text);
        const UiRect rect = rt->rect();
        const ShapedText& s = text->shaped(ui, scale, rect.size.x);
        // Lines may lean past the box by their leading, not by a glyph: the last line counts one em.
        const float lines = static_cast<float>(s.lines.size());
        // Shaping works at the drawn size, so dividing by the scale brings the result back to the
        // units of the widget's rectangle.
        const float w = s.width() / scale;
        // Three lines with a line height of 30 and a font size of 24, drawn at scale 2, need (2 *
        // 30 + 24) / 2 = 42. Zero lines are handled apart, because the formula would otherwise
        // subtract a line height.
        const float h = lines == 0 ? 0 : ((lines - 1) * s.lineHeight + s.fontSize) / scale;
        // One unit of slack, here and for the height, allows for rounding.
        EXPECT_LE(w, rect.size.x + 1) << text->gameObject().name() << " \"" << text->text << "\"";
        EXPECT_LE(h, rect.size.y + 1)
            << text->gameObject().name() << " \"" << text->text << "\" in " << s.lines.size() << " lines";
        ++checked;
    }
    // Guards against a test that passes because it found next to nothing to measure.
    EXPECT_GT(checked, 100);
}

// A widget's screen box: the corners' bounds, pixels.
UiRect screenBox(const GameObject& o) {
    // The object must have a RectTransform. The smallest and largest coordinates are taken over
    // all four corners, so their order does not matter and a rotated widget gets the box around
    // it.
    const std::array<Vec2, 4> c = o.getComponent<RectTransform>()->getWorldCorners();
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
    return {lo, hi - lo};
}

// Boxes must run into each other by more than a pixel on both axes. If a ends at x = 100, a box
// starting at 99 does not overlap it, but one starting at 98 does, provided they also meet in y.
bool overlaps(const UiRect& a, const UiRect& b) {
    return a.min.x < b.max().x - 1 && b.min.x < a.max().x - 1 && a.min.y < b.max().y - 1 &&
           b.min.y < a.max().y - 1;
}

// The inner box comes first. It may stick out by up to one pixel on each side and still count as
// inside.
bool inside(const UiRect& in, const UiRect& out) {
    return in.min.x >= out.min.x - 1 && in.min.y >= out.min.y - 1 && in.max().x <= out.max().x + 1 &&
           in.max().y <= out.max().y + 1;
}

// Looks at direct children only and returns the first match, or null if there is none, which
// callers use to skip objects without that part.
GameObject* childNamed(const GameObject& o, const std::string& name) {
    for (Transform* c : o.transform().children())
        if (c->gameObject().name() == name) return &c->gameObject();
    return nullptr;
}

// What the player must not see: a label run into its button's icon, a locked level's number through
// its cover, or the owned bike's tag around the Buy button that shows in its place.
TEST_F(MenuScene, LabelsClearTheirIconsAndCoversHideWhatIsUnderThem) {
    loadConfirmed();
    Display& display = *ctx.runtime().system<Display>();
    for (const Screen& screen : {Screen{1280, 720}, Screen{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        display.width = screen.width;
        display.height = screen.height;
        int buttons = 0;
        // Inactive buttons are included, so the pages need not be opened one by one.
        for (Button* b : ctx.scene().findObjectsOfType<Button>(true)) {
            const GameObject* icon = childNamed(b->gameObject(), "Icon");
            const GameObject* label = childNamed(b->gameObject(), "Label");
            // Only buttons with both an icon and a text label can have the two collide; the others
            // are passed over and not counted.
            if (!icon || !label || !label->getComponent<Text>()) continue;
            EXPECT_FALSE(overlaps(screenBox(*icon), screenBox(*label))) << b->gameObject().name();
            ++buttons;
        }
        // Makes sure that the loop found buttons to compare, since renaming the "Icon" or "Label"
        // children would otherwise leave it with nothing to do.
        EXPECT_GE(buttons, 8);
        const UiRect tag = screenBox(object("OwnedTag"));
        for (int bike = 2; bike <= 5; ++bike) {
            const GameObject& buy = object("Buy" + std::to_string(bike));
            // Two conditions keep the tag out of sight behind a Buy button: it lies within the
            // button's box, and it comes earlier in sibling order, so the button is drawn over it.
            // This is checked for each of the four buttons and on both screens.
            EXPECT_TRUE(inside(tag, screenBox(buy))) << buy.name();
            EXPECT_LT(object("OwnedTag").transform().siblingIndex(), buy.transform().siblingIndex())
                << buy.name();
        }
    }
    // Outside the loop over screens, because neither the colour nor the sibling order depends on
    // the display size.
    for (int level = 1; level <= 10; ++level) {
        const GameObject& lock = object("LevelLock" + std::to_string(level));
        // The cover must be fully opaque and come after the number in sibling order; a lower alpha
        // or the reverse order would let the number show.
        EXPECT_FLOAT_EQ(lock.getComponent<Image>()->color.a, 1.0f) << lock.name();
        EXPECT_GT(lock.transform().siblingIndex(),
                  childNamed(*lock.parentObject(), "Number")->transform().siblingIndex());
    }
}

TEST_F(MenuScene, EveryTextFitsItsWidgetOnAWideAndANarrowScreen) {
    loadConfirmed();
    // One load serves both sizes, because expectTextsFit() switches the display itself before it
    // measures.
    for (const Screen& screen : {Screen{1280, 720}, Screen{2400, 1080}}) expectTextsFit(ctx, screen);
}

}  // namespace
