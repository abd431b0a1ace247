/*
 * Hands the booster settings to _DataManager and answers taps in the store. start() copies the
 * multipliers and switches across once, and later changes need Update_Values() again. A tap runs
 * from Store_Item::Buy() to Store_ViewPresenter::BuyBooster(), which compares the price with the
 * balance.
 */
#include "economy/Store_ViewPresenter.h"

#include "economy/Store_Item.h"
#include "economy/_SoundManager.h"
#include "level/LevelObjects.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "state/_DataManager.h"

namespace {
void clickSound() {
    // Sound is optional: without a _SoundManager the tap goes on silently.
    if (_SoundManager* sound = _SoundManager::Instance.get()) sound->Play_ButtonClick_Sound();
}
}  // namespace

void Store_ViewPresenter::describe(Fields& f) {
    f("_useHealthBooster", _useHealthBooster)("_useSpeedBooster", _useSpeedBooster)(
        "_useEnemyDamageBooster", _useEnemyDamageBooster)("_useShieldBooster", _useShieldBooster)(
        "_useTimerBooster", _useTimerBooster)("_healthMultiplier", _healthMultiplier)(
        "_speedMultiplier", _speedMultiplier)("_enemyDamageMultiplier", _enemyDamageMultiplier)(
        "Booster_Panel", Booster_Panel)("RealCurrency_Panel", RealCurrency_Panel);
    f.handler("Update_Values", &Store_ViewPresenter::Update_Values)
        .handler("On_Back_Pressed", &Store_ViewPresenter::On_Back_Pressed);
}

void Store_ViewPresenter::start() { Update_Values(); }

void Store_ViewPresenter::Update_Values() {
    _DataManager* data = _DataManager::Instance.get();
    if (!data) return;
    data->Health_Multiplier(_healthMultiplier);
    data->Speed_Multiplier(_speedMultiplier);
    data->EnemyDamage_Multiplier(_enemyDamageMultiplier);
    data->UseShieldBooster(_useShieldBooster);
    data->UseTimeBooster(_useTimerBooster);
}

void Store_ViewPresenter::BuyBooster(Store_Item& obj) {
    clickSound();
    _DataManager* data = _DataManager::Instance.get();
    if (!data) {
        Log::info("Store_ViewPresenter: no _DataManager in the scene; the balance cannot be read");
        return;
    }
    // Only a balance below the price swaps the booster panel for the real-currency one: at a price
    // of 100, 99 coins swap and exactly 100 do not.
    if (data->Coins() < obj.price) {
        level::setShown(Booster_Panel, false);
        level::setShown(RealCurrency_Panel, true);
    }
}

void Store_ViewPresenter::On_Back_Pressed() { clickSound(); }

void Store_Item::describe(Fields& f) {
    f("_type", _type)("price", price);
    f.handler("Buy", &Store_Item::Buy);
}

void Store_Item::Buy() {
    // The parents are searched first, so an item reaches the panel it sits in. The scene-wide
    // search serves an item placed outside any store panel.
    Store_ViewPresenter* store = gameObject().getComponentInParent<Store_ViewPresenter>();
    if (!store) store = scene().findObjectOfType<Store_ViewPresenter>(true);
    if (!store) {
        Log::info("Store_Item '{}': no Store_ViewPresenter in the scene; the tap does nothing",
                  gameObject().name());
        return;
    }
    store->BuyBooster(*this);
}
