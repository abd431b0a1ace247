/*
 * Builds a complete menu scene as JSON, loads it into a headless-style test context and gives the
 * tests short ways to look at it and act on it. Small static builders make single objects,
 * references and bound buttons; menuScene() joins them into one scene, and loadMenu() loads that
 * and runs a frame. The flags at the end of the fixture are read while the JSON is built, so a
 * test sets them before loading. Process-wide statics are put back around each test and at a
 * relaunch, while the data directory survives a relaunch so that stored progress can be read
 * again.
 */
#pragma once

#include "level/BikeRotation.h"
#include "menus/AudioManager.h"
#include "menus/BikeSelectionUI.h"
#include "menus/FirstRunControlMode.h"
#include "menus/LevelSelectionUIController.h"
#include "menus/LevelsController.h"
#include "menus/MainMenuUIController.h"
#include "menus/upperbar.h"
#include "platform/anim/Animation.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/SceneTestContext.h"
#include "support/ServiceDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small menu scene built in the test: every widget the menu's components name, as objects named
// after the fields (the names input scripts tap), with the five bikes, their cards and prices, the coin
// bar with its dialogs, and the level list with ten buttons, locks and star images.
class MainMenuTest : public ::testing::Test {
protected:
    using json = nlohmann::json;

    // Coins per bike index; the first bike is never sold.
    static inline const std::vector<int> kPrices = {0, 1000, 1500, 2500, 4000};
    // Handed to the context as its frame time, so twenty steps make one second of game time.
    static constexpr float kFrame = 0.05f;  // seconds

    // The doubles can go in only once the context has a runtime, hence the assignment in the body.
    // setup() is static because it runs while ctx is being initialised, before the members
    // declared after ctx have their values.
    MainMenuTest() : ctx(setup(data.path())) { doubles = ServiceDoubles::addTo(ctx.runtime()); }
    // Statics outlive the fixture object, so they are reset before the test as well as after it; a
    // test then neither sees leftovers from an earlier one nor leaves its own behind.
    void SetUp() override { resetStatics(); }
    void TearDown() override { resetStatics(); }
    // Covers the state that lives outside the runtime: the values in Constant, the chosen bike and
    // the level page's counter. A new static that the menu changes needs a line here, or it will
    // leak between tests and through relaunch().
    static void resetStatics() {
        Constant::restoreInitialValues();
        BikeSelectionUI::bikeNumber = 0;
        LevelSelectionUIController::counter = 0;
    }
    // The store is a file, so that a relaunch finds what the last launch wrote.
    static SceneTestContext::Setup setup(const std::filesystem::path& dataDir) {
        // Only the frame time and the directory are set; the rest of the setup keeps its defaults.
        SceneTestContext::Setup s;
        s.frameTime = kFrame;
        s.dataDir = dataDir;
        return s;
    }

    // Builds one scene object. Empty lists are left out of the JSON altogether. A caller may pass
    // {} for the components, which makes a null value, and empty() is true for null just as it is
    // for an empty array.
    static json object(const std::string& id, bool active, json components = json::array(),
                       json children = json::array()) {
        json o{{"id", id}, {"active", active}};
        if (!components.empty()) o["components"] = std::move(components);
        if (!children.empty()) o["children"] = std::move(children);
        return o;
    }
    // A leading "#" marks a string as a reference to an object's id: ref("Buy2") gives "#Buy2".
    // Without it the same text would be a plain string, like the "0" of the coin label.
    static json ref(const std::string& id) { return "#" + id; }
    static json refs(const std::vector<std::string>& ids) {
        json list = json::array();
        for (const std::string& id : ids) list.push_back(ref(id));
        return list;
    }
    // Takes the bike index from zero, while the name counts from one: card(0) is "BikeSpec1".
    static std::string card(int b) { return "BikeSpec" + std::to_string(b + 1); }
    // Unlike the cards, the ticks keep the index from zero: "Tick0" to "Tick10".
    static std::string tick(int i) { return "Tick" + std::to_string(i); }
    // The level is an index from zero, but the star number counts from one: stars(0, 3) is
    // "Level1Star3".
    static std::string stars(int level, int n) {
        return "Level" + std::to_string(level + 1) + "Star" + std::to_string(n);
    }
    // In the order of the bike index. The same list is given to the bike page and to the menu, so
    // both components act on the same five objects.
    static std::vector<std::string> cards() {
        std::vector<std::string> v;
        for (int b = 0; b < 5; ++b) v.push_back(card(b));
        return v;
    }
    // Must spell the names as menuScene() does for the children of MainMenuBike, "bike0" to
    // "bike4", since these end up as references to them.
    static std::vector<std::string> models() {
        std::vector<std::string> v;
        for (int b = 0; b < 5; ++b) v.push_back("bike" + std::to_string(b));
        return v;
    }
    // The length must match the loop in menuScene() that creates the tick objects, or some
    // references would name no object.
    static std::vector<std::string> ticks() {
        std::vector<std::string> v;
        for (int i = 0; i < 11; ++i) v.push_back(tick(i));
        return v;
    }
    // A button whose click calls `handler` of `component` on the object `target`.
    static json boundButton(const std::string& id, const std::string& target, const std::string& component,
                            const std::string& handler, json arg = nullptr, bool interactable = true) {
        // The argument is written only when there is one, so a null arg gives a binding without
        // the key. Zero is not null: the first level's button does carry its argument 0.
        json binding{{"object", ref(target)}, {"component", component}, {"handler", handler}};
        if (!arg.is_null()) binding["arg"] = std::move(arg);
        return object(
            id, true,
            json::array(
                {{{"type", "Button"}, {"interactable", interactable}, {"onClick", json::array({binding})}}}));
    }
    // The object with a button that calls `handler` of `component` on `target`.
    static json clickable(json o, const std::string& target, const std::string& component,
                          const std::string& handler) {
        // No "interactable" key is written here, so that setting stays at the component's default.
        json b = {{"type", "Button"},
                  {"onClick",
                   json::array({{{"object", ref(target)}, {"component", component}, {"handler", handler}}})}};
        // Replaces whatever components the object had, so this suits plain objects only. The
        // object came in by value, so the caller's own copy is unchanged, and its active state and
        // children are kept.
        o["components"] = json::array({b});
        return o;
    }
    // A button with no binding in the scene, for the places where the click itself needs no
    // target.
    static json button(const std::string& id, bool interactable = true) {
        return object(id, true, {{{"type", "Button"}, {"interactable", interactable}}});
    }

    // Reads lastCardsShown and the two back key flags, so changing them after the load has no
    // effect. The order of the pushes below matters as well, because objects that come earlier
    // also update earlier.
    json menuScene() const {
        json objects = json::array();
        // The front page and the bike display, inside the menu body.
        json front = json::array();
        // These become children of MenuBikes, so hiding that one object takes the whole front page
        // off the screen while each child keeps its own active flag.
        for (const char* id : {"MainMenuPlayButton", "RateUsButton", "MoreAppsButton", "Store", "Option",
                               "logo", "removeAds", "restore"})
            front.push_back(object(id, true));
        json bikeModels = json::array();
        // Only the first model starts active, which agrees with the bike number of 0 that
        // resetStatics() sets.
        for (int b = 0; b < 5; ++b) bikeModels.push_back(object("bike" + std::to_string(b), b == 0));
        // The rotation starts switched off, so turning the display is left to whichever component
        // enables it.
        front.push_back(
            object("MainMenuBike", true, {{{"type", "BikeRotation"}, {"enabled", false}}}, bikeModels));
        objects.push_back(object("MenuBikes", true, {}, front));
        objects.push_back(object("Bikes", false));

        // The bike page: hidden until Play, except the stat cards, which the scene leaves shown.
        for (const char* id : {"BikeSelectionNextButton", "ForwardArrow", "BackwardArrow", "BGimage"})
            objects.push_back(object(id, false));
        // Carries a real binding because the back key object below presses this button, and the
        // press has to reach the bike page.
        objects.push_back(clickable(object("BackButton", false), "bikePage", "BikeSelectionUI", "Back"));
        // The first three cards are active whatever the flag says; it decides only about indices 3
        // and 4, that is "BikeSpec4" and "BikeSpec5".
        for (int b = 0; b < 5; ++b) objects.push_back(object(card(b), b < 3 || lastCardsShown));
        // Starts at 2 because the first bike is never sold and so has no lock, Buy button or
        // price.
        for (int k = 2; k <= 5; ++k) {
            const std::string n = std::to_string(k);
            objects.push_back(object("BikeLock" + n, false));
            objects.push_back(object("Buy" + n, false));
            objects.push_back(object("Bike" + n + "Price", false));
        }

        for (const char* id : {"SoundPanel", "languageSetting", "ControlModePanel", "storePanel", "inapp",
                               "BonusPanel", "VideoNotAvailAblePanel", "VideoIsNotAvailable", "SettingsPopup",
                               "buyPopup", "Error", "FirstRunModePanel", "LoadingAfterClickPlayButton"})
            objects.push_back(object(id, false));
        // The back button inside is itself active, so opening the panel is enough to bring it on
        // screen, and closing the panel takes it off again.
        objects.push_back(object(
            "OptionPanel", false, {},
            json::array({clickable(object("OptionBack", true), "menu", "MainMenuUIController", "cancel")})));
        // Both answers are active inside the hidden dialog, so they appear and vanish with it.
        objects.push_back(object(
            "KeyEscapePopuP", false, {},
            json::array({clickable(object("ExitYes", true), "menu", "MainMenuUIController", "YesForEscape"),
                         clickable(object("ExitNo", true), "menu", "MainMenuUIController", "NoForEscape")})));
        // The back key presses the innermost shown back button. By default it updates before the menu,
        // so a back button that brings the front page back runs before the menu reads the same key.
        std::vector<std::string> backButtons = {"OptionBack", "BackButton"};
        // Goes to the front of the list, giving ExitNo, OptionBack, BackButton. With the flag off,
        // only the last two remain.
        if (backKeyPressesExitNo) backButtons.insert(backButtons.begin(), "ExitNo");
        const json backKey = object(
            "backKey", true,
            json::array({{{"type", "KeyButtons"}, {"key", "escape"}, {"buttons", refs(backButtons)}}}));
        // Pushed either here or right after the menu further down, depending on one flag, so the
        // scene holds exactly one such object.
        if (!backKeyAfterMenu) objects.push_back(backKey);
        for (const char* id : {"PressedSound", "UnpressedSound", "simpletick", "steertick", "acceltick"})
            objects.push_back(object(id, true));
        // All ticks start hidden, so one that a test finds shown was switched on by a component.
        for (int i = 0; i < 11; ++i) objects.push_back(object(tick(i), false));
        objects.push_back(object("GDPRPopup", false, {},
                                 {object("AccetptButton", true), object("AfterAccetpt", false),
                                  object("OkButton", true), object("AfterOk", false)}));

        // The coin bar.
        objects.push_back(object("upperbar", true,
                                 {{{"type", "upperbar"},
                                   {"coins", ref("CoinsText")},
                                   {"buyPopup", ref("buyPopup")},
                                   {"Error", ref("Error")},
                                   {"Bike2", ref("BikeLock2")},
                                   {"Buy2", ref("Buy2")},
                                   {"Price2", ref("Bike2Price")},
                                   {"Bike3", ref("BikeLock3")},
                                   {"Buy3", ref("Buy3")},
                                   {"Price3", ref("Bike3Price")},
                                   {"Bike4", ref("BikeLock4")},
                                   {"Buy4", ref("Buy4")},
                                   {"Price4", ref("Bike4Price")},
                                   {"Bike5", ref("BikeLock5")},
                                   {"Buy5", ref("Buy5")},
                                   {"Price5", ref("Bike5Price")},
                                   {"MenuBikes", ref("MenuBikes")}}},
                                 {object("CoinsText", true, {{{"type", "Text"}, {"text", "0"}}})}));

        // The level list: LevelsController sits on the page, so it starts when the page first opens.
        json levelChildren = json::array();
        // Three parallel lists: entry i of each belongs to the same level, so they must be filled
        // together, once per pass of the loop.
        json levelButtons = json::array(), locks = json::array(), holders = json::array();
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i + 1);
            // Starts locked: not interactable, with its lock shown. The name counts from one and
            // the argument from zero, so "Level1" passes 0 and "Level10" passes 9.
            levelChildren.push_back(boundButton("Level" + n, "levelUi", "LevelSelectionUIController",
                                                "GoingToSelectLevel", i, false));
            levelChildren.push_back(object("LevelLock" + n, true));
            json starImages = json::array();
            for (int s = 1; s <= 3; ++s) starImages.push_back(object(stars(i, s), false));
            // The star references run from one star to three, so an index into the list is the
            // star number less one.
            levelChildren.push_back(
                object("Level" + n + "Stars", true,
                       {{{"type", "levelstarts"}, {"Star", refs({stars(i, 1), stars(i, 2), stars(i, 3)})}}},
                       starImages));
            levelButtons.push_back(ref("Level" + n));
            locks.push_back(ref("LevelLock" + n));
            holders.push_back(ref("Level" + n + "Stars"));
        }
        levelChildren.push_back(button("LevelPlayButton"));
        levelChildren.push_back(button("LevelBackButton"));
        // Hidden at first, which also puts off the start of the LevelsController on it.
        objects.push_back(object("LevelSelectionImage", false,
                                 {{{"type", "LevelsController"},
                                   {"LevelSelectionButton", levelButtons},
                                   {"Lock", locks},
                                   {"obj", holders}}},
                                 levelChildren));

        // One position track that moves by one along z between the key times 0 and 1. Both clips
        // copy it and differ only in name.
        const json zoom = {
            {"tracks", {{{"property", "position"}, {"keys", {{0, {0, 0, 0}}, {1, {0, 0, 1}}}}}}}};
        json zoomIn = zoom, zoomOut = zoom;
        zoomIn["name"] = "FiledOfView";
        zoomOut["name"] = "FiledOfView 1";
        objects.push_back(
            object("menuCamera", true,
                   {{{"type", "Animation"}, {"playAutomatically", false}, {"clips", {zoomIn, zoomOut}}},
                    {{"type", "CameraController"}}}));
        objects.push_back(object("audio", true, {{{"type", "AudioManager"}}}));

        // The page before the menu: the menu's start-up then has the last word on the first three cards.
        json page = {{"type", "BikeSelectionUI"},
                     {"bikes", refs(models())},
                     {"bikesSpecifications", refs(cards())},
                     {"price", kPrices}};
        // Each name serves as the component's field and as the object's id, so a field added here
        // also needs an object of that name in the scene.
        for (const char* f : {"BikeLock2",
                              "BikeLock3",
                              "BikeLock4",
                              "BikeLock5",
                              "Buy2",
                              "Buy3",
                              "Buy4",
                              "Buy5",
                              "Bike2Price",
                              "Bike3Price",
                              "Bike4Price",
                              "Bike5Price",
                              "MainMenuPlayButton",
                              "BikeSelectionNextButton",
                              "RateUsButton",
                              "MoreAppsButton",
                              "BackButton",
                              "ForwardArrow",
                              "BackwardArrow",
                              "Store",
                              "Option",
                              "logo",
                              "removeAds",
                              "restore",
                              "BGimage",
                              "MainMenuBike",
                              "LevelSelectionImage",
                              "upperbar"})
            page[f] = ref(f);
        objects.push_back(object("bikePage", true, json::array({page})));

        json menu = {{"type", "MainMenuUIController"}};
        // The same rule as for the bike page: field and object share the name. Lists such as the
        // cards and ticks do not fit it and are set separately below.
        for (const char* f : {"MainMenuPlayButton",
                              "RateUsButton",
                              "MoreAppsButton",
                              "Store",
                              "Option",
                              "logo",
                              "removeAds",
                              "restore",
                              "MenuBikes",
                              "Bikes",
                              "BikeSelectionNextButton",
                              "BackButton",
                              "ForwardArrow",
                              "BackwardArrow",
                              "BGimage",
                              "BikeLock2",
                              "BikeLock3",
                              "BikeLock4",
                              "BikeLock5",
                              "Buy2",
                              "Buy3",
                              "Buy4",
                              "Buy5",
                              "Bike2Price",
                              "Bike3Price",
                              "Bike4Price",
                              "Bike5Price",
                              "OptionPanel",
                              "SoundPanel",
                              "languageSetting",
                              "ControlModePanel",
                              "storePanel",
                              "inapp",
                              "BonusPanel",
                              "KeyEscapePopuP",
                              "VideoNotAvailAblePanel",
                              "VideoIsNotAvailable",
                              "PressedSound",
                              "UnpressedSound",
                              "simpletick",
                              "steertick",
                              "acceltick",
                              "SettingsPopup",
                              "GDPRPopup",
                              "AccetptButton",
                              "AfterAccetpt",
                              "OkButton",
                              "AfterOk"})
            menu[f] = ref(f);
        menu["BikesSpecifications"] = refs(cards());
        menu["Tick"] = refs(ticks());
        objects.push_back(object("menu", true, json::array({menu})));
        // The later of the two places: here the menu reads the key before the back buttons are
        // pressed.
        if (backKeyAfterMenu) objects.push_back(backKey);

        // This object stays active although its page is hidden, so the controller is there before
        // the level list is first opened.
        objects.push_back(object("levelUi", true,
                                 {{{"type", "LevelSelectionUIController"},
                                   {"LevelSelectionImage", ref("LevelSelectionImage")},
                                   {"upperbar", ref("upperbar")},
                                   {"MainMenuBike", ref("MainMenuBike")},
                                   {"LoadingAfterClickPlayButton", ref("LoadingAfterClickPlayButton")}}}));
        // The three choices are bound to the object that is their own parent.
        objects.push_back(
            object("firstRun", true,
                   {{{"type", "FirstRunControlMode"}, {"FirstRunModePanel", ref("FirstRunModePanel")}}},
                   {boundButton("FirstRunSimple", "firstRun", "FirstRunControlMode", "ChooseSimple"),
                    boundButton("FirstRunSteer", "firstRun", "FirstRunControlMode", "ChooseSteer"),
                    boundButton("FirstRunAccel", "firstRun", "FirstRunControlMode", "ChooseAccel")}));
        return json{{"scene", "MainMenu"}, {"objects", objects}};
    }

    // Loads the menu and runs its first frame (every start-up).
    void loadMenu() {
        // Set the scene flags before calling this, since the JSON is built here. Stored values
        // that start-up should see must also be written first.
        ctx.loadJson(menuScene());
        ctx.step();
    }
    // A gameplay scene as small as its start-up allows: the screen, the state and a sound player.
    void loadGameplay() {
        ctx.loadJson(json{{"scene", "SmallCity (Touch) 1"},
                          {"objects",
                           {object("screen", true, {{{"type", "GamePlayUIController"}}}),
                            object("audio", true, {{{"type", "AudioManager"}}})}}});
        ctx.step();
    }
    // A restart of the game on the same store: the statics start over, the services are new.
    void relaunch() {
        // The data directory is left alone, so the store's file carries over. The doubles are
        // added once more because the restart leaves the runtime without the earlier ones.
        resetStatics();
        ctx.restart();
        doubles = ServiceDoubles::addTo(ctx.runtime());
    }

    GameObject& named(const std::string& name) const {
        GameObject* o = ctx.object(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }
    // Looks at the object's own flag and ignores its parents: "OptionBack" counts as shown even
    // while OptionPanel is closed.
    bool shown(const std::string& name) const { return named(name).activeSelf(); }
    // The names among `names` that are shown.
    std::vector<std::string> shownOf(const std::vector<std::string>& names) const {
        // Keeps the order of the given names, so the result can be compared directly with a
        // literal list; it is empty when none is shown.
        std::vector<std::string> out;
        for (const std::string& n : names)
            if (shown(n)) out.push_back(n);
        return out;
    }
    // This and the getters below look the component up afresh at each call and need a scene that
    // contains it, so call them after loadMenu().
    MainMenuUIController& menu() { return *ctx.find<MainMenuUIController>(); }
    BikeSelectionUI& page() { return *ctx.find<BikeSelectionUI>(); }
    upperbar& bar() { return *ctx.find<upperbar>(); }
    LevelSelectionUIController& levels() { return *ctx.find<LevelSelectionUIController>(); }
    std::string coinsText() { return named("CoinsText").getComponent<Text>()->text; }
    float masterVolume() { return ctx.runtime().system<AudioSystem>()->masterVolume(); }

    // The back key pressed and let go over two frames.
    void pressBack() {
        // The release gets a frame of its own, so that calling this twice in a row gives two
        // separate presses rather than one long one.
        InputSystem* input = ctx.runtime().system<InputSystem>();
        input->scriptKey(KeyCode::Escape, true);
        ctx.step();
        input->scriptKey(KeyCode::Escape, false);
        ctx.step();
    }
    // Goes straight to the button without asking whether it is on screen, so a test that cares
    // about that must check it separately.
    void click(const std::string& name) { named(name).getComponent<Button>()->click(); }

    // Declared before ctx, so it is created first and destroyed last: the directory exists for as
    // long as the runtime may read or write the store in it.
    TempDir data;
    SceneTestContext ctx;
    ServiceDoubles doubles;
    // The scene's own state of the last two stat cards (the menu's start-up leaves them alone).
    bool lastCardsShown = false;
    // The scene's back key: after the menu's own in update order, and with the exit dialog's No.
    bool backKeyAfterMenu = false;
    // When false, the dialog's No is left out of the key's button list, and closing the dialog
    // with the back key is then up to the menu itself.
    bool backKeyPressesExitNo = true;
};
