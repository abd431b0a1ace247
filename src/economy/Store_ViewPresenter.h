#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class Store_Item;

// The booster panel: writes its settings into the store at start-up, and sends a player short of
// coins on to the coin packs. An affordable booster is not sold: nothing defines what it would do.
class Store_ViewPresenter : public Behaviour {
public:
    bool _useHealthBooster = false;
    bool _useSpeedBooster = false;
    bool _useEnemyDamageBooster = false;
    bool _useShieldBooster = false;
    bool _useTimerBooster = false;
    int _healthMultiplier = 0;
    int _speedMultiplier = 0;
    int _enemyDamageMultiplier = 0;
    Ref<GameObject> Booster_Panel;
    Ref<GameObject> RealCurrency_Panel;

    void describe(Fields& f) override;
    void start() override;

    void Update_Values();
    void BuyBooster(Store_Item& obj);
    void On_Back_Pressed();
};
