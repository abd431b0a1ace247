#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class GameController;
class Text;

// The parking spot: the bike standing in it through a countdown wins the level.
class ParkIt : public Behaviour {
public:
    Ref<GameController> gameController;  // found at start-up
    Ref<Text> CountDown;
    Ref<GameObject> countdownScreen;
    Ref<GameObject> greenLine;   // shown while the bike is in the spot
    Ref<GameObject> YellowLine;  // shown while it is empty
    float timeLeft = 4;          // seconds
    bool a = true;               // success not yet raised

    void describe(Fields& f) override;
    void start() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void countDown();

private:
    double lastTick_ = 0;  // simulation time of the countdown's last tick, seconds
};
