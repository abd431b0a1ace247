#pragma once

#include "economy/BonusItem.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/services/LocalClock.h"

#include <string>
#include <vector>

class BonusPanel_ViewPresenter;
class DailyBonusManager;
class KeyValueStore;
class Scene;

// Decides at each menu start whether a gift is due (a whole day since the last start) and shows it.
// A gift shown but not yet tapped is kept under "PENDING_BONUS" and offered again at the next start.
class DailyBonus : public Behaviour {
public:
    static inline const std::string GAME_LAST_OPENED = "GAME_LAST_OPENED";
    static inline const std::string UNLOCK_ITEM_INDEX = "UNLOCK_ITEM_INDEX";
    static inline const std::string UNLOCK_DELAY = "UNLOCK_DELAY";
    static inline const std::string REWARD_TYPE = "REWARD_TYPE";
    static constexpr int REWARD_TYPE_COINS = 0;
    static constexpr int REWARD_TYPE_ITEMS = 1;
    // The id of the entry shown and not yet tapped; absent when none waits.
    static inline const std::string PENDING_BONUS = "PENDING_BONUS";

    static inline Ref<DailyBonus> instance;

    int unlockIndex = 0;
    int unlockDelay = 1;  // days between gifts
    Ref<BonusPanel_ViewPresenter> BonusPanel;
    Ref<GameObject> _bonusPanelObject;

    void describe(Fields& f) override;
    void start() override;

    // The manager's entries (empty without a manager).
    std::vector<BonusItem>& bonusItems();

    void InitializeDailyLoginBonus();
    // Whole days since the stored last start; 0 when the clock went back.
    long Check_Time();
    void Fetch_Bonus();
    void Show_Bonus(BonusItem& entry);
    void saveCurrentTime();
    void LoadDailyBonusState();
    void SaveDailyBonusState();
    void Give_Bonus();
    // The scene's component; the first request also runs the check.
    static DailyBonus* Instance(Scene& scene);

    // The game's idea of the local date and time (the runtime's LocalClock, else the system's).
    LocalDateTime now() const;
    // The gift `bonusId` was tapped: it no longer waits.
    static void pendingTaken(KeyValueStore& store, int bonusId);

private:
    // The stored last start; an unreadable text counts as `now` (with one log line).
    LocalDateTime lastOpened(const LocalDateTime& now);
    // Shows the gift that was shown and not tapped; false when none waits.
    bool offerPending();

    Ref<DailyBonusManager> manager_;
    std::vector<BonusItem> none_;
};
