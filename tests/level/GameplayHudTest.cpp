/*
 * Loads the game's own gameplay scene document and checks that its parts fit together: references
 * between components, objective panels, button handlers and the keys that press buttons. Most
 * tests inspect the scene right after loading, without running a frame, so they see what the
 * document wired and not what start-up filled in. Searches include inactive objects, since many
 * panels wait hidden. The key test differs: it replaces the click handlers with a recorder and
 * then plays key presses frame by frame.
 */
#include "GameplaySceneDocument.h"
#include "level/CameraAnimationManager.h"
#include "level/ChargingPoint.h"
#include "level/CollisionDetector.h"
#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "level/ParkIt.h"
#include "level/RepairPoint.h"
#include "menus/AnimationController.h"
#include "platform/core/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/HandlerBinding.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"
#include "support/NamedFields.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using json = nlohmann::json;

namespace {

// Only the first test asks for the city; the others load the scene without it.
json gameplayScene(bool withCity) { return withCity ? gameplaySceneDocument() : gameplaySceneWithoutCity(); }

// The statics in Constant outlive a scene, so they are restored on both sides of a test. Each test
// gets a fresh context.
class GameplayHud : public ::testing::Test {
protected:
    void SetUp() override { Constant::restoreInitialValues(); }
    void TearDown() override { Constant::restoreInitialValues(); }
    SceneTestContext ctx;
};

TEST_F(GameplayHud, TheCityLoadsWithTheHudAndPanelsAndLogsNoError) {
    // The capture has to exist before loading, or errors logged while the document is read would
    // be missed.
    LogCapture log;
    ctx.loadJson(gameplayScene(true));
    ctx.step(3);
    EXPECT_EQ(ctx.scene().name(), "SmallCity (Touch) 1");
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    for (const char* name : {"HUD", "GameplayPanels", "GameController", "GamePlayUI", "AudioManager",
                             "CameraAnimationManager", "IntroCanvas"})
        EXPECT_NE(ctx.object(name), nullptr) << name;
}

TEST_F(GameplayHud, EveryReferenceOfTheLevelControllersIsWired) {
    ctx.loadJson(gameplayScene(false));
    // The set is compared for equality, so the test fails when a needed reference is lost and also
    // when a field listed as unwired becomes wired. An empty set means that each reference must be
    // there.
    struct Case {
        Component* component;
        std::set<std::string> unwired;  // the fields the game itself never uses
    };
    const Case cases[] = {
        {ctx.find<GamePlayUIController>(), {}},
        {ctx.find<GameController>(), {"SuccessPanel1", "starparticles", "bikeContsroll"}},
        {ctx.find<CameraAnimationManager>(), {}},
    };
    for (const Case& c : cases) {
        // Stops before the pointer is followed, in case the scene lacks the component.
        ASSERT_NE(c.component, nullptr);
        SCOPED_TRACE(ctx.runtime().registry().nameOf(*c.component));
        EXPECT_EQ(NamedFields::empty(*c.component, ctx.runtime()), c.unwired);
    }
    const auto* screen = ctx.find<GamePlayUIController>();
    EXPECT_EQ(screen->Objectives.size(), 10u);
    EXPECT_EQ(screen->Recharging_Particles.size(), 5u);
    // Asserted because the next lines index both entries. The order counts: day at 0, night at 1.
    ASSERT_EQ(screen->skybox.size(), 2u);
    EXPECT_EQ(screen->skybox[0].kind, SkyMaterial::Kind::Day);
    EXPECT_EQ(screen->skybox[1], SkyMaterial::night());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("objective " + std::to_string(i));
        // The position in the list must match the number in the name, since the level index
        // selects the panel: entry 4 is "Objective4".
        GameObject* panel = screen->Objectives[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(panel->name(), "Objective" + std::to_string(i));
        EXPECT_FALSE(panel->activeSelf()) << "objective panels wait hidden until the level asks";
    }
}

// The level templates' trigger components point at their own instance's parts (the screen and the
// results controller they find at start-up).
TEST_F(GameplayHud, EveryLevelVolumeIsWiredToItsOwnParts) {
    ctx.loadJson(gameplayScene(false));
    struct Kind {
        // The expected gaps and number of instances for one type of trigger component.
        std::vector<Component*> components;
        std::set<std::string> unwired;
        std::size_t count;
    };
    // The argument only carries a type: callers pass a null pointer that is never followed, and T
    // is taken from its declared type. Passing true to the search brings in inactive objects as
    // well.
    auto all = [this](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        std::vector<Component*> out;
        for (T* c : ctx.scene().findObjectsOfType<T>(true)) out.push_back(c);
        return out;
    };
    // The fields gameController and gpui are expected empty because no frame has run yet; the
    // components find those objects at start-up.
    const Kind kinds[] = {
        {all(static_cast<ParkIt*>(nullptr)), {"gameController"}, 10},
        {all(static_cast<ChargingPoint*>(nullptr)), {"gpui"}, 4},
        {all(static_cast<RepairPoint*>(nullptr)), {}, 5},
        {all(static_cast<CollisionDetector*>(nullptr)), {"Collisiontext"}, 2},
        {all(static_cast<AnimationController*>(nullptr)), {}, 5},
    };
    for (const Kind& k : kinds) {
        // The next line takes the type's name from the first component, so an empty list must stop
        // the test here.
        ASSERT_FALSE(k.components.empty());
        SCOPED_TRACE(ctx.runtime().registry().nameOf(*k.components[0]));
        EXPECT_EQ(k.components.size(), k.count);
        for (Component* c : k.components) {
            SCOPED_TRACE(c->gameObject().name());
            EXPECT_EQ(NamedFields::empty(*c, ctx.runtime()), k.unwired);
        }
    }
    // A reference into another instance would pass the check for empty fields. Asking whether the
    // target lies below this component's own transform catches a template copy that still points
    // at its neighbour.
    for (auto* repair : ctx.scene().findObjectsOfType<RepairPoint>(true)) {
        ASSERT_TRUE(repair->Man);
        EXPECT_TRUE(repair->Man->transform().isChildOf(repair->transform()));
        EXPECT_TRUE(repair->Screen_Fader->transform().isChildOf(repair->transform()));
        EXPECT_EQ(repair->Garage_Particles.size(), 5u);
        const auto* mechanic = repair->Man->getComponent<AnimationController>();
        ASSERT_NE(mechanic, nullptr);
        ASSERT_EQ(mechanic->Target.size(), 5u);
        // Target must list the bikes in order: entry 0 is "Bike1" and entry 4 is "Bike5".
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(mechanic->Target[static_cast<std::size_t>(b)]->gameObject().name(),
                      "Bike" + std::to_string(b + 1));
    }
    for (auto* spot : ctx.scene().findObjectsOfType<ParkIt>(true)) {
        EXPECT_TRUE(spot->greenLine->transform().isChildOf(spot->transform()));
        EXPECT_TRUE(spot->CountDown->transform().isChildOf(spot->transform()));
    }
    for (auto* charger : ctx.scene().findObjectsOfType<ChargingPoint>(true)) {
        EXPECT_TRUE(charger->Charging_Waves->transform().isChildOf(charger->transform()));
        EXPECT_EQ(charger->Boosters.size(), 2u);
    }
}

// A level's objective panel, found as the autopilot finds it: its OK button by object name, binding
// the screen's ObjectiveCancel.
TEST_F(GameplayHud, EachObjectivePanelCarriesItsSentenceAndAnOkButton) {
    ctx.loadJson(gameplayScene(false));
    const auto* screen = ctx.find<GamePlayUIController>();
    // The fields count from 1 and the panels from 0, so _Objective1 belongs to Objectives[0] and
    // to the button "ObjectiveOk0".
    Text* const sentences[] = {screen->_Objective1.get(), screen->_Objective2.get(),
                               screen->_Objective3.get(), screen->_Objective4.get(),
                               screen->_Objective5.get(), screen->_Objective6.get(),
                               screen->_Objective7.get(), screen->_Objective8.get(),
                               screen->_Objective9.get(), screen->_Objective10.get()};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("objective " + std::to_string(i));
        Transform& panel = screen->Objectives[static_cast<std::size_t>(i)]->transform();
        ASSERT_NE(sentences[i], nullptr);
        // Catches a sentence that exists but sits in another level's panel, which a check for null
        // would let through.
        EXPECT_TRUE(sentences[i]->transform().isChildOf(panel));
        EXPECT_FALSE(sentences[i]->text.empty());
        GameObject* ok = ctx.object("ObjectiveOk" + std::to_string(i));
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->transform().isChildOf(panel));
        const Button* button = ok->getComponent<Button>();
        ASSERT_NE(button, nullptr);
        // Exactly one binding: a second would run another handler on the same click, and none
        // would leave the paused game with a button that does nothing.
        ASSERT_EQ(button->onClick.size(), 1u);
        EXPECT_EQ(button->onClick[0].handlerName(), "ObjectiveCancel");
        EXPECT_EQ(button->onClick[0].componentType(), "GamePlayUIController");
    }
}

TEST_F(GameplayHud, EveryButtonAndPressControlBindsAHandlerThatExists) {
    ctx.loadJson(gameplayScene(false));
    int buttons = 0;
    for (Button* button : ctx.scene().findObjectsOfType<Button>(true)) {
        const GameObject& o = button->gameObject();
        SCOPED_TRACE(o.name());
        // Click handlers and press events are gathered together, because a control that is held
        // down may have only event trigger entries and an empty onClick.
        std::vector<const HandlerBinding*> bindings;
        for (const HandlerBinding& b : button->onClick) bindings.push_back(&b);
        if (const auto* trigger = o.getComponent<EventTrigger>())
            for (const auto& entry : trigger->triggers)
                for (const HandlerBinding& b : entry.callback) bindings.push_back(&b);
        EXPECT_FALSE(bindings.empty()) << "a button that does nothing";
        for (const HandlerBinding* b : bindings) {
            EXPECT_TRUE(b->isBound()) << b->componentType() << "." << b->handlerName();
            EXPECT_FALSE(b->handlerName().empty());
        }
        ++buttons;
    }
    // Keeps the loop from passing with little or nothing to check, should the search find hardly
    // any buttons.
    EXPECT_GT(buttons, 40);

    // Button names are what scripts and the autopilot click by: each is unique.
    std::set<std::string> names;
    // insert() reports false in second when the name is already in the set, so the failure names
    // the duplicate.
    for (Button* button : ctx.scene().findObjectsOfType<Button>(true))
        EXPECT_TRUE(names.insert(button->gameObject().name()).second) << button->gameObject().name();
}

// Escape (a phone's back key) and Return act on what is on screen: the innermost panel's close or
// back button, the pause button while riding, nothing for the back key on a result panel.
TEST_F(GameplayHud, TheBackAndReturnKeysPressTheButtonOfThePanelOnTop) {
    ctx.loadJson(gameplayScene(false));
    // Start-up runs first, so listeners added during that frame are cleared below along with those
    // from the document.
    ctx.step();
    // Only which button a key presses is looked at here, not what its handler does.
    std::string clicked;
    for (Button* button : ctx.scene().findObjectsOfType<Button>(true)) {
        const std::string name = button->gameObject().name();
        // With the real handlers gone, a click changes no panel, and what is shown stays under the
        // control of the loop below.
        button->onClick.clear();
        // Names are joined by commas, so a key that pressed two buttons would give "A,B" and fail
        // the comparison.
        button->addOnClickListener([&clicked, name] { clicked += clicked.empty() ? name : "," + name; });
    }
    struct Case {
        KeyCode key;
        // Panels to show, the topmost last. With "Store" and "ErrorPopup" both up, only the
        // popup's button may react.
        std::vector<const char*> shown;
        bool riding;  // the HUD's pause button is shown (a result panel hides it with the controls)
        const char* clicks;
    };
    const Case cases[] = {
        {KeyCode::Escape, {}, true, "PauseButton"},
        {KeyCode::Escape, {"PausePanel"}, true, "PauseResume"},
        {KeyCode::Escape, {"Modes2Panel"}, true, "SettingsBack"},
        {KeyCode::Escape, {"SettingImage"}, true, "ControlModesBack"},
        {KeyCode::Escape, {"DayNightPanel"}, true, "LightModesBack"},
        {KeyCode::Escape, {"Store"}, true, "TimePopupCross"},
        {KeyCode::Escape, {"Store", "ErrorPopup"}, true, "ErrorPopupOk"},
        {KeyCode::Escape, {"ChargingFullPopup"}, true, "ChargingFullClose"},
        {KeyCode::Escape, {"ReviveHealth_Panel"}, true, "ReviveHealthClose"},
        {KeyCode::Escape, {"Objective3"}, true, "ObjectiveOk3"},
        {KeyCode::Escape, {"SuccessPanel"}, false, ""},
        {KeyCode::Return, {}, true, ""},
        {KeyCode::Return, {"Objective7"}, true, "ObjectiveOk7"},
        {KeyCode::Return, {"SuccessPanel"}, false, "SuccessNext"},
        {KeyCode::Return, {"FailPanel"}, false, "FailRestart"},
        {KeyCode::Return, {"ChargingFullPopup"}, true, "ChargingFullClose"},
    };
    auto& input = *ctx.runtime().system<InputSystem>();
    // The intro's skip button is on top while the intro runs; these cases are about riding.
    if (GameObject* skip = ctx.object("IntroSkip")) skip->setActive(false);
    GameObject* pause = ctx.object("PauseButton");
    ASSERT_NE(pause, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(keyName(c.key) + " over " + (c.shown.empty() ? "the HUD" : c.shown.back()));
        for (const char* name : c.shown) ctx.object(name)->setActive(true);
        pause->setActive(c.riding);
        clicked.clear();
        // One frame with the key down and one with it up. Without the release the next case would
        // start with the key still held, and a repeated Escape would not be a new press.
        input.scriptKey(c.key, true);
        ctx.step();
        input.scriptKey(c.key, false);
        ctx.step();
        EXPECT_EQ(clicked, c.clicks);
        // Hides the panels again, so the next case has only its own on screen.
        for (const char* name : c.shown) ctx.object(name)->setActive(false);
    }
}

}  // namespace
