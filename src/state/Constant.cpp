/*
 * Resets the shared static game state at two depths and keeps the stars per level in the
 * preferences store. The stars are read from the store on each call, so neither reset touches
 * them.
 */
#include "state/Constant.h"

#include "platform/services/KeyValueStore.h"
#include "platform/services/Prefs.h"

#include <string>

namespace {
std::string starsKey(int levelnum) { return "Stars" + std::to_string(levelnum); }
} // namespace

int Constant::getStars(int levelnum) { return Prefs::store().getInt(starsKey(levelnum), 0); }

void Constant::SetStars(int levelnum, int stars) {
    // A worse finish must not take away a better one.
    const int stored = getStars(levelnum);
    // Storing 3 over 1 goes through, 2 over 3 does not; 0 on an unfinished level writes nothing.
    if (stored <= 2 && stars > stored) Prefs::store().setInt(starsKey(levelnum), stars);
}

// Leaves the bike, level, control mode, coins and time limit alone, so the choices survive a new
// attempt. The level clock flag time1 goes off here and has to be set again afterwards.
void Constant::resetConstant() {
    gdrp = true;
    SuccessandFail = true;
    col = true;
    health = 1.0f;
    Charging = true;
    collision = 1;
    time1 = false;
    time = true;
    MuteManager = true;
    exit = true;
    Repair = true;
    Traffic_Decider = false;
}

void Constant::restoreInitialValues() {
    bikeIndex = 0;
    levelControllerVar = 0;
    time = true;
    time1 = false;
    timeIncrease = 0;
    touch = false;
    collisionDetect = true;
    collision = 1;
    StarHandler = 0;
    coins = 0;
    exit = true;
    MuteManager = true;
    Steer = false;
    Accel = false;
    Simple = false;
    ModeDecider = false;
    ControlModeDecider = 0;
    timelefttt = 0;
    health = 1.0f;
    RemainHealth = 0;
    col = true;
    Charging = true;
    Repair = true;
    Traffic_Decider = false;
    Time_GamePlay_Decider = false;
    SuccessandFail = true;
    gdrp = true;
}

void Constant::start() { resetConstant(); }
