#pragma once

#include "platform/core/Behaviour.h"

#include <string>
#include <vector>

enum class StoreItemType {
    Health_Booster = 0,
    Speed_Booster = 1,
    EnemyDamage_Booster = 2,
    Shield = 3,
    Freez_Timer = 4
};

inline const std::vector<std::string>& enumNames(StoreItemType) {
    static const std::vector<std::string> names{"Health_Booster", "Speed_Booster", "EnemyDamage_Booster",
                                                "Shield", "Freez_Timer"};
    return names;
}

// A booster on sale in the booster panel, on its buy button.
class Store_Item : public Behaviour {
public:
    StoreItemType _type = StoreItemType::Health_Booster;
    int price = 0;  // coins

    void describe(Fields& f) override;
    // The buy button's tap: hands this item to the store panel it sits in.
    void Buy();
};
