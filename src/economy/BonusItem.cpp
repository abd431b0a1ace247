/*
 * Moves a gift's given flag between the entry and the data manager, keyed by `id`.
 */
#include "economy/BonusItem.h"

#include "platform/core/Fields.h"
#include "state/_DataManager.h"

void BonusItem::describe(Fields& f) {
    f("id", id)("_useBonus", _useBonus)("_dayForBonus", _dayForBonus)("_coinsReward", _coinsReward)(
        "_bonusGiven", _bonusGiven);
}

void BonusItem::Set_Data(_DataManager* data) { _bonusGiven = data && data->IS_BONUS_SHOWN(id); }

void BonusItem::Save_Item(_DataManager* data) {
    // Without a manager only the flag in memory changes.
    if (data) data->SET_BONUS_SHOWN(id);
    _bonusGiven = true;
}
