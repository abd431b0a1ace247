#pragma once

#include "platform/core/Behaviour.h"

// The game-wide state that outlives scene loads: the menu's choices and the flags through which the
// gameplay components coordinate. Also a scene component whose start-up resets the per-attempt flags.
class Constant : public Behaviour {
public:
    static inline int bikeIndex = 0;             // chosen bike, 0..4
    static inline int levelControllerVar = 0;    // level index 0..9; 10 is the free ride
    static inline bool time = true;              // the gameplay clock runs
    static inline bool time1 = false;            // this level has a clock
    static inline float timeIncrease = 0;        // time limit of the level, seconds
    static inline bool touch = false;            // the bike stands in the parking spot
    static inline bool collisionDetect = true;
    static inline int collision = 1;
    static inline int StarHandler = 0;
    static inline int coins = 0;                 // copy of the stored coin balance for the bike shop
    static inline bool exit = true;              // the main menu's back key opens the quit dialog
    static inline bool MuteManager = true;       // sound on
    static inline bool Steer = false;            // steering-wheel mode active
    static inline bool Accel = false;            // tilt mode active
    static inline bool Simple = false;           // simple button mode active
    static inline bool ModeDecider = false;      // false day, true night
    static inline int ControlModeDecider = 0;    // 0 buttons, 1 steering wheel, 2 tilt
    static inline float timelefttt = 0;
    static inline float health = 1.0f;           // reward tier fraction
    static inline float RemainHealth = 0;
    static inline bool col = true;
    static inline bool Charging = true;          // entering a charging point starts charging
    static inline bool Repair = true;
    static inline bool Traffic_Decider = false;
    static inline bool Time_GamePlay_Decider = false;
    static inline bool SuccessandFail = true;    // no no-touch zone touched this attempt
    static inline bool gdrp = true;

    // Stored stars of a level (key "Stars" + index), 0 when never finished.
    static int getStars(int levelnum);
    // Stores a finish's stars, keeping the best: a stored value is never lowered, so 3 is final.
    static void SetStars(int levelnum, int stars);
    // Puts the per-attempt flags back to their starting values.
    static void resetConstant();
    // Every field back to its first-use value (tests; the game itself never calls this).
    static void restoreInitialValues();

    void start() override;
};
