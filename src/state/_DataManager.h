/*
 * Pairs getters and setters of the same name over stored values: the call without an argument
 * reads, the call with one writes. Instance gives access to the component once awake() has run.
 * Since the values live in the store, replacing the component loses none of them.
 */
#pragma once

#include "platform/core/Behaviour.h"

#include <string>

// Named accessors for part of the stored keys (daily bonus, booster store). Every accessor goes to
// the store; nothing is cached.
class _DataManager : public Behaviour {
public:
    // Empty until the first awake(), so check it before use during start-up.
    static inline Ref<_DataManager> Instance;

    // These strings are the stored names themselves: after changing one, values saved under the
    // old name are no longer found.
    static inline const std::string ENEMYDAMAGE_MULTIPLIER_PREFS = "EnemyDamage_Multiplier";
    static inline const std::string SPEED_MULTIPLIER_PREFS = "Speed_Multiplier";
    static inline const std::string HEALTH_MULTIPLIER_PREFS = "Health_Multiplier";
    static inline const std::string USE_TIMERBOOSTER_PREFS = "Timer_Booster";
    static inline const std::string USE_SHIELDBOOSTER_PREFS = "Shield_Booster";
    static inline const std::string COINS_PREFS = "CoinsController";
    // A prefix, completed with the bonus id.
    static inline const std::string BONUS = "BONUS_";
    static inline const std::string _totalBonusPrefs = "Total_Bonus_Given";

    // Filled by the constructor, so they are usable before awake().
    std::string _currentLevelNoPrefKey;
    std::string _levelsUnlockedPrefKey;
    std::string _rateUsPrefsKey;

    _DataManager();

    int CurrentLevelNo();
    void CurrentLevelNo(int value);
    int LevelsUnlocked();
    // Only ever raised: a lower or equal value is ignored.
    void LevelsUnlocked(int value);
    int RateUs();
    void RateUs(int value);
    int EnemyDamage_Multiplier();
    void EnemyDamage_Multiplier(int value);
    int Speed_Multiplier();
    void Speed_Multiplier(int value);
    int Health_Multiplier();
    void Health_Multiplier(int value);
    bool UseTimeBooster();
    void UseTimeBooster(bool value);
    bool UseShieldBooster();
    void UseShieldBooster(bool value);
    int Coins();
    void Coins(int value);
    void SET_BONUS_SHOWN(int _bonusId);
    bool IS_BONUS_SHOWN(int _bonusId);
    int Total_Bonus_Given();
    void Total_Bonus_Given(int value);

    void awake() override;
};
