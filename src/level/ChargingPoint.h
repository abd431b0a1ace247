#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class GamePlayUIController;

// A charging point: standing in it 3 s starts charging the battery bar, which goes on until full.
class ChargingPoint : public Behaviour {
public:
    Ref<GameObject> RechargingPoint, Battery_Particles, Charging_Waves, Battery_Point;
    std::vector<Ref<GameObject>> Boosters;  // hidden while charging, shown again when full
    bool ikwari = true;                     // charging has not started yet
    bool kwari = true;                      // the full battery has not been handled yet
    bool control = false;                   // charging now
    Ref<GamePlayUIController> gpui;         // found at start-up

    void describe(Fields& f) override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void wait();

private:
    bool batteryFull() const;
    // The battery is full: the charger's body and effects go, the boosters come back.
    void showSpent();
};
