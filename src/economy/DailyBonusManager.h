#pragma once

#include "economy/BonusItem.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <vector>

class _DataManager;

// Holds the daily-gift series the scene configures.
class DailyBonusManager : public Behaviour {
public:
    static constexpr int kDefaultSlots = 5;
    // The manager of the running scene.
    static inline Ref<DailyBonusManager> Instance;

    bool _useDailyBonus = false;  // the series is switched on
    std::vector<BonusItem> _dailyBonuses = std::vector<BonusItem>(kDefaultSlots);

    void describe(Fields& f) override;
    // Numbers the entries and reads which were given.
    void awake() override;

    // The scene's _DataManager, also before it has woken (scene files wake in their order).
    _DataManager* dataManager() const;
};
