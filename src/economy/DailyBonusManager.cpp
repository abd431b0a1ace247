/*
 * Numbers the gift entries when the manager wakes, so that an id is an index into the list, and
 * publishes the manager through Instance.
 */
#include "economy/DailyBonusManager.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "state/_DataManager.h"

void DailyBonusManager::describe(Fields& f) {
    f("_useDailyBonus", _useDailyBonus)("_dailyBonuses", _dailyBonuses);
}

void DailyBonusManager::awake() {
    Log::info("Awake of DailyBonusManager called");
    Instance = refTo(this);
    for (std::size_t i = 0; i < _dailyBonuses.size(); ++i) {
        // PENDING_BONUS stores this id, so reordering the list changes which gift it means.
        _dailyBonuses[i].id = static_cast<int>(i);
        _dailyBonuses[i].Set_Data(dataManager());
    }
}

_DataManager* DailyBonusManager::dataManager() const {
    if (_DataManager* data = _DataManager::Instance.get()) return data;
    return scene().findObjectOfType<_DataManager>(true);
}
