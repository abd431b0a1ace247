#pragma once

#include <string>
#include <vector>

class Fields;
class _DataManager;

// The day label of a bonus entry.
enum class eDay { Day_1 = 0, Day_2 = 1, Day_3 = 2, Day_4 = 3, Day_5 = 4 };

inline const std::vector<std::string>& enumNames(eDay) {
    static const std::vector<std::string> names{"Day_1", "Day_2", "Day_3", "Day_4", "Day_5"};
    return names;
}

// One entry of the daily-gift series.
struct BonusItem {
    int id = 0;              // index in the manager's list; assigned at start-up
    bool _useBonus = false;  // takes part in the series
    eDay _dayForBonus = eDay::Day_1;
    int _coinsReward = 0;      // coins granted by its button's tap
    bool _bonusGiven = false;  // mirrors the stored "BONUS_<id>"

    void describe(Fields& f);
    // Reads `_bonusGiven` from the store through `data` (false without one).
    void Set_Data(_DataManager* data);
    // Stores the entry as given through `data`.
    void Save_Item(_DataManager* data);
};
