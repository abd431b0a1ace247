/*
 * Collects a snapshot of the game as JSON by reading live objects, changing none of them.
 * stateDump takes the static Constant fields first, then the gameplay screen's values, then the
 * names of the visible panels, and last the menu part from menuDump. Each lookup may find nothing,
 * so its values fall back to null, an empty list or zero stars, and the top-level keys are present
 * either way.
 */
#include "level/StateDump.h"

#include "level/GameController.h"
#include "level/GamePlayUIController.h"
#include "level/LevelObjects.h"
#include "menus/BikeSelectionUI.h"
#include "menus/LevelsController.h"
#include "menus/levelstarts.h"
#include "menus/upperbar.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The keys repeat the field names, and readers of the dump look values up by them. The order of
// the assignments does not reach the output, because nlohmann::json keeps object keys sorted by
// default.
nlohmann::json constantFields() {
    nlohmann::json c;
    c["bikeIndex"] = Constant::bikeIndex;
    c["levelControllerVar"] = Constant::levelControllerVar;
    c["time"] = Constant::time;
    c["time1"] = Constant::time1;
    c["timeIncrease"] = Constant::timeIncrease;
    c["touch"] = Constant::touch;
    c["collisionDetect"] = Constant::collisionDetect;
    c["collision"] = Constant::collision;
    c["StarHandler"] = Constant::StarHandler;
    c["coins"] = Constant::coins;
    c["exit"] = Constant::exit;
    c["MuteManager"] = Constant::MuteManager;
    c["Steer"] = Constant::Steer;
    c["Accel"] = Constant::Accel;
    c["Simple"] = Constant::Simple;
    c["ModeDecider"] = Constant::ModeDecider;
    c["ControlModeDecider"] = Constant::ControlModeDecider;
    c["timelefttt"] = Constant::timelefttt;
    c["health"] = Constant::health;
    c["RemainHealth"] = Constant::RemainHealth;
    c["col"] = Constant::col;
    c["Charging"] = Constant::Charging;
    c["Repair"] = Constant::Repair;
    c["Traffic_Decider"] = Constant::Traffic_Decider;
    c["Time_GamePlay_Decider"] = Constant::Time_GamePlay_Decider;
    c["SuccessandFail"] = Constant::SuccessandFail;
    c["gdrp"] = Constant::gdrp;
    return c;
}

void addShown(std::vector<std::string>& names, const Ref<GameObject>& panel) {
    const GameObject* o = panel.get();
    // An unset reference is skipped, and so is a panel that is itself switched on but sits under a
    // hidden parent.
    if (!o || !o->activeInHierarchy()) return;
    // Names are listed once, in the order first met, so an object referenced from two fields, or
    // two objects with one name, give a single entry.
    if (std::find(names.begin(), names.end(), o->name()) == names.end()) names.push_back(o->name());
}

// What the menu shows of the stored progress: the coin bar and the level list as filled (the list
// is read as its widgets stand, also while its page is closed).
nlohmann::json menuDump(const Scene& scene) {
    const upperbar* bar = scene.findObjectOfType<upperbar>(true);
    const LevelsController* list = scene.findObjectOfType<LevelsController>(true);
    // Either object is enough to count as a menu. If only one exists, the other's part stays null
    // or empty.
    if (!bar && !list) return nullptr;
    nlohmann::json menu;
    const Text* coins = bar ? bar->coins.get() : nullptr;
    // Both branches must be json for the conditional to compile; a default-constructed json is
    // null. The same form is used in stateDump.
    menu["coinsText"] = coins ? nlohmann::json(coins->text) : nlohmann::json();
    // Read from the class itself, so it is filled in even when no bike page exists; the owned list
    // then stays empty.
    menu["bikeNumber"] = BikeSelectionUI::bikeNumber;
    nlohmann::json owned = nlohmann::json::array();
    if (const BikeSelectionUI* page = scene.findObjectOfType<BikeSelectionUI>(true))
        for (int b = 0; b < BikeSelectionUI::kBikeCount; ++b) owned.push_back(page->cachedOwned(b));
    menu["bikesOwned"] = owned;
    nlohmann::json levels = nlohmann::json::array();
    // Without a level list the condition fails at once and "levels" becomes an empty array.
    for (int i = 0; list && i < static_cast<int>(list->LevelSelectionButton.size()); ++i) {
        const Button* button = level::entry(list->LevelSelectionButton, i);
        const GameObject* lock = level::entry(list->Lock, i);
        // A missing button counts as closed, a missing lock as no lock. An interactable button
        // with its lock still showing is closed. The lock's own active flag is used because the
        // whole page may be hidden, which would make every lock look inactive in the hierarchy.
        const bool open = button && button->isInteractable() && !(lock && lock->activeSelf());
        int stars = 0;
        if (const levelstarts* holder = level::entry(list->obj, i))
            for (int s = 0; s < static_cast<int>(holder->Star.size()); ++s)
                if (const GameObject* image = level::entry(holder->Star, s); image && image->activeSelf())
                    stars = s + 1;
        levels.push_back({{"open", open}, {"stars", stars}});
    }
    menu["levels"] = levels;
    return menu;
}

}  // namespace

nlohmann::json stateDump(const Scene& scene) {
    nlohmann::json out;
    out["Constant"] = constantFields();
    const GamePlayUIController* screen = scene.findObjectOfType<GamePlayUIController>(true);
    out["TimeLeft"] = screen ? nlohmann::json(screen->TimeLeft) : nlohmann::json();
    const Image* bar = screen ? screen->healthh.get() : nullptr;
    out["battery"] = bar ? nlohmann::json(bar->fillAmount) : nlohmann::json();
    const Text* timer = screen ? screen->TimerText.get() : nullptr;
    out["timerText"] = timer ? nlohmann::json(timer->text) : nlohmann::json();

    std::vector<std::string> shown;
    if (screen) {
        // Pointers avoid copying the references. Their order here sets the order of the names in
        // the output.
        for (const Ref<GameObject>* panel :
             {&screen->RevivePanel, &screen->PausePanel, &screen->Low_Battery, &screen->LevelFailPanel,
              &screen->Loading, &screen->SettingImage, &screen->DayNightPanel, &screen->Modes2Panel,
              &screen->Store, &screen->ErrorPopup, &screen->ChargingFullPopup, &screen->RefuelingPopup,
              &screen->LowCharging, &screen->ReviveHealth_Panel})
            addShown(shown, *panel);
        for (const Ref<GameObject>& objective : screen->Objectives) addShown(shown, objective);
    }
    // Looked up apart from the gameplay screen, so the result panels are listed even when that
    // screen is absent.
    if (const GameController* results = scene.findObjectOfType<GameController>(true))
        for (const Ref<GameObject>* panel :
             {&results->SuccessPanel, &results->FailPanel, &results->SuccessPanel1})
            addShown(shown, *panel);
    // With nothing visible this is an empty array, not null.
    out["shownPanels"] = shown;
    out["menu"] = menuDump(scene);
    return out;
}
