#include "level/ParkIt.h"

#include "level/GameController.h"
#include "level/LevelObjects.h"
#include "platform/core/Clock.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "state/Constant.h"

#include <string>

namespace {
constexpr float kCountdownStart = 4;  // seconds; the spot wins at 1, so the bike stands 3 s
constexpr float kWinAt = 1;
// The first tick comes one physics step after the bike stood in the spot, so the number shown is 3
// (never a 4 left over from the reset); then one tick a second shows 2 and 1 and wins.
constexpr float kFirstTick = Clock::kFixedStep;
constexpr float kTickInterval = 1;
constexpr int kLastOfFirstNine = 8;  // higher indices win through the last level's entry point
}  // namespace

void ParkIt::describe(Fields& f) {
    f("gameController", gameController)("CountDown", CountDown)("countdownScreen", countdownScreen)(
        "greenLine", greenLine)("YellowLine", YellowLine)("timeLeft", timeLeft)("a", a);
}

void ParkIt::start() {
    timeLeft = kCountdownStart;
    if (!gameController)
        gameController = Ref<GameController>::of(scene().findObjectOfType<GameController>(true));
}

void ParkIt::onTriggerStay(Collider& other) {
    Constant::touch = true;
    if (!level::isPlayer(other)) return;
    Constant::time = false;
    // One repeating tick that counts simulation seconds, however many steps the bike stands here.
    if (a && !isInvoking(&ParkIt::countDown)) {
        lastTick_ = clock().timeExact();
        invoke(&ParkIt::countDown, kFirstTick, kTickInterval);
    }
}

void ParkIt::countDown() {
    const double now = clock().timeExact();
    timeLeft -= static_cast<float>(now - lastTick_);
    lastTick_ = now;
    if (Text* text = CountDown.get()) text->setText(std::to_string(static_cast<int>(timeLeft)));
    level::setShown(countdownScreen, true);
    level::setShown(greenLine, true);
    level::setShown(YellowLine, false);
    if (timeLeft > kWinAt || !a) return;
    level::setShown(countdownScreen, false);
    a = false;
    cancelInvoke(&ParkIt::countDown);
    GameController* results = gameController.get();
    if (!results) return;
    if (Constant::levelControllerVar <= kLastOfFirstNine)
        results->LevelSuccessFunc();
    else
        results->LevelSuccessFunc1();
}

void ParkIt::onTriggerExit(Collider&) {
    Constant::time = true;
    timeLeft = kCountdownStart;
    level::setShown(YellowLine, true);
    level::setShown(greenLine, false);
    level::setShown(countdownScreen, false);
    Constant::touch = false;
    cancelInvoke();
}
