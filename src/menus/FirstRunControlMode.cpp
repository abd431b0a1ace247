/*
 * Offers the three control modes once, on a panel that waits for the stored "GDRPEnable" to become
 * 1. update() polls the store until the panel is shown or a choice is found there, and Choose
 * applies the mode and stores it, which ends the offer for later visits.
 */
#include "menus/FirstRunControlMode.h"

#include "level/LevelObjects.h"
#include "menus/MainMenuUIController.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/KeyValueStore.h"
#include "state/Constant.h"

using F = FirstRunControlMode;

void FirstRunControlMode::describe(Fields& f) {
    f("FirstRunModePanel", FirstRunModePanel)("menu", menu);
    f.handler("Choose", &F::Choose)
        .handler("ChooseSimple", &F::ChooseSimple)
        .handler("ChooseSteer", &F::ChooseSteer)
        .handler("ChooseAccel", &F::ChooseAccel);
}

void FirstRunControlMode::start() {
    if (!menu) menu = Ref<MainMenuUIController>::of(scene().findObjectOfType<MainMenuUIController>(true));
    level::setShown(FirstRunModePanel, false);
    // Checks at once, so a panel that is already due need not wait for a later update.
    update();
}

void FirstRunControlMode::update() {
    if (offered_) return;
    KeyValueStore& store = prefs();
    if (store.hasKey(kChoiceKey)) {
        offered_ = true;  // nothing more to wait for in this visit
        return;
    }
    if (store.getInt("GDRPEnable", 0) != 1) return;
    offered_ = true;
    level::setShown(FirstRunModePanel, true);
}

void FirstRunControlMode::Choose(int mode) {
    if (mode < 0 || mode > 2) {
        Log::info("FirstRunControlMode: control mode {} is not 0, 1 or 2; the simple buttons are chosen",
                  mode);
        mode = 0;
    }
    if (MainMenuUIController* m = menu.get()) {
        if (mode == 0) m->Simple();
        if (mode == 1) m->Steer();
        if (mode == 2) m->Accel();
    } else {
        // With no menu to apply the mode, it is written directly for the game to read.
        Constant::ControlModeDecider = mode;
    }
    // Written after the range check, so a mode of 7 is stored as 0. Even 0 ends the offer, as
    // update() tests for the key and not its value.
    prefs().setInt(kChoiceKey, mode);
    level::setShown(FirstRunModePanel, false);
}
