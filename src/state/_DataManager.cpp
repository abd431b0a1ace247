/*
 * Reads and writes progress, boosters, coins and bonus marks straight through the preferences
 * store. A missing key reads as 0 or false. The level and rating setters save at once, while the
 * others just set the value and leave saving to a later call.
 */
#include "state/_DataManager.h"

#include "platform/services/KeyValueStore.h"

_DataManager::_DataManager()
    : _currentLevelNoPrefKey("CurrentLevelNo"), _levelsUnlockedPrefKey("LevelsUnlocked"), _rateUsPrefsKey("Rate Us") {}

// The latest instance to awake takes over; an earlier one is not removed.
void _DataManager::awake() { Instance = refTo(this); }

int _DataManager::CurrentLevelNo() { return prefs().getInt(_currentLevelNoPrefKey, 0); }
void _DataManager::CurrentLevelNo(int value) {
    prefs().setInt(_currentLevelNoPrefKey, value);
    prefs().save();
}

int _DataManager::LevelsUnlocked() { return prefs().getInt(_levelsUnlockedPrefKey, 0); }
void _DataManager::LevelsUnlocked(int value) {
    // With 5 stored, 3 or 5 returns here without a write or a save. A missing key counts as 0, so
    // 0 creates no entry.
    if (prefs().getInt(_levelsUnlockedPrefKey, 0) >= value) return;
    prefs().setInt(_levelsUnlockedPrefKey, value);
    prefs().save();
}

int _DataManager::RateUs() { return prefs().getInt(_rateUsPrefsKey, 0); }
void _DataManager::RateUs(int value) {
    prefs().setInt(_rateUsPrefsKey, value);
    prefs().save();
}

int _DataManager::EnemyDamage_Multiplier() { return prefs().getInt(ENEMYDAMAGE_MULTIPLIER_PREFS, 0); }
void _DataManager::EnemyDamage_Multiplier(int value) { prefs().setInt(ENEMYDAMAGE_MULTIPLIER_PREFS, value); }
int _DataManager::Speed_Multiplier() { return prefs().getInt(SPEED_MULTIPLIER_PREFS, 0); }
void _DataManager::Speed_Multiplier(int value) { prefs().setInt(SPEED_MULTIPLIER_PREFS, value); }
int _DataManager::Health_Multiplier() { return prefs().getInt(HEALTH_MULTIPLIER_PREFS, 0); }
void _DataManager::Health_Multiplier(int value) { prefs().setInt(HEALTH_MULTIPLIER_PREFS, value); }

// Flags are stored as integers: 1 or 0 is written, and any non-zero value reads as true.
bool _DataManager::UseTimeBooster() { return prefs().getInt(USE_TIMERBOOSTER_PREFS, 0) != 0; }
void _DataManager::UseTimeBooster(bool value) { prefs().setInt(USE_TIMERBOOSTER_PREFS, value ? 1 : 0); }
bool _DataManager::UseShieldBooster() { return prefs().getInt(USE_SHIELDBOOSTER_PREFS, 0) != 0; }
void _DataManager::UseShieldBooster(bool value) { prefs().setInt(USE_SHIELDBOOSTER_PREFS, value ? 1 : 0); }

int _DataManager::Coins() { return prefs().getInt(COINS_PREFS, 0); }
// Replaces the balance rather than adding to it, so a caller that awards coins must read the old
// amount first.
void _DataManager::Coins(int value) { prefs().setInt(COINS_PREFS, value); }

// One key per bonus, so id 3 is marked under "BONUS_3". The mark is set to 1 and no method here
// clears it.
void _DataManager::SET_BONUS_SHOWN(int _bonusId) { prefs().setInt(BONUS + std::to_string(_bonusId), 1); }
bool _DataManager::IS_BONUS_SHOWN(int _bonusId) { return prefs().getInt(BONUS + std::to_string(_bonusId), 0) != 0; }

int _DataManager::Total_Bonus_Given() { return prefs().getInt(_totalBonusPrefs, 0); }
void _DataManager::Total_Bonus_Given(int value) { prefs().setInt(_totalBonusPrefs, value); }
