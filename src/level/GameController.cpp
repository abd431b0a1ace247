#include "level/GameController.h"

#include "bike/BikeControl.h"
#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

void GameController::describe(Fields& f) {
    f("SuccessPanel", SuccessPanel)("Steer", Steer)("LowBattery", LowBattery)("FailPanel", FailPanel)(
        "SuccessPanel1", SuccessPanel1)("NextButton", NextButton)("Replay", Replay)("ReplayLevel10", ReplayLevel10)(
        "star1", star1)("star2", star2)("star3", star3)("starparticles", starparticles)("scoreCoins", scoreCoins)(
        "bikeContsroll", bikeContsroll)("a", a);
    f.handler("LevelSuccessFunc", &GameController::LevelSuccessFunc)
        .handler("LevelSuccessFunc1", &GameController::LevelSuccessFunc1)
        .handler("LeveFailFunc", &GameController::LeveFailFunc)
        .handler("Close", &GameController::Close);
}

void GameController::start() {}
void GameController::LevelSuccessFunc() {}
void GameController::LevelSuccessFunc1() {}
void GameController::LeveFailFunc() {}
void GameController::wait() {}
void GameController::Close() {}
void GameController::newAttempt() {}
