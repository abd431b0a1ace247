#include "level/ParkIt.h"

#include "level/GameController.h"
#include "platform/core/Fields.h"
#include "platform/ui/Text.h"

void ParkIt::describe(Fields& f) {
    f("gameController", gameController)("CountDown", CountDown)("countdownScreen", countdownScreen)(
        "greenLine", greenLine)("YellowLine", YellowLine)("timeLeft", timeLeft)("a", a);
}
void ParkIt::start() {}
void ParkIt::onTriggerStay(Collider&) {}
void ParkIt::onTriggerExit(Collider&) {}
void ParkIt::countDown() {}
