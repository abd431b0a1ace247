/*
 * Binds the economy's component classes to the names by which scenes refer to them, with one
 * registry call per type.
 */
#include "economy/EconomyTypes.h"

#include "economy/BonusButton.h"
#include "economy/BonusPanel_ViewPresenter.h"
#include "economy/CoinShower.h"
#include "economy/DailyBonus.h"
#include "economy/DailyBonusManager.h"
#include "economy/InAppPurchases.h"
#include "economy/Store_Item.h"
#include "economy/Store_ViewPresenter.h"
#include "economy/_SoundManager.h"
#include "platform/core/ComponentRegistry.h"

void registerEconomyTypes(ComponentRegistry& registry) {
    // The string is the scene's name for the type and is independent of the class name: change it
    // and scenes that use the old one no longer find their component.
    registry.add<InAppPurchases>("InAppPurchases");

    // daily gift
    registry.add<DailyBonusManager>("DailyBonusManager");
    registry.add<DailyBonus>("DailyBonus");
    registry.add<BonusPanel_ViewPresenter>("BonusPanel_ViewPresenter");
    registry.add<BonusButton>("BonusButton");
    registry.add<CoinShower>("CoinShower");

    // booster store
    registry.add<Store_ViewPresenter>("Store_ViewPresenter");
    registry.add<Store_Item>("Store_Item");
    registry.add<_SoundManager>("_SoundManager");
}
