#pragma once

#include "platform/core/Behaviour.h"

#include <string>

enum class eGameState { MainMenu = 0, LevelSelection = 1, Gameplay = 2, GamePause = 3, LevelPassed = 4, LevelFailed = 5, GameOver = 6 };

inline const std::vector<std::string>& enumNames(eGameState) {
    static const std::vector<std::string> names = {"MainMenu",   "LevelSelection", "Gameplay", "GamePause",
                                                   "LevelPassed", "LevelFailed",   "GameOver"};
    return names;
}

class _GameManager : public Behaviour {
public:
    static inline Ref<_GameManager> Instance;

    static inline const std::string _RemoveAdPrefs = "RemoveAds";
    static inline const std::string Tutorial_key_Prefs = "Tutorial_Shown";
    // The remove-ads product id the purchase layer sells.
    static inline const std::string RemoveAds_IAP_Key = "com.rozuzoriru.vantrel.removeads";

    eGameState currentGameState = eGameState::MainMenu;

    // A routine that waits `time` seconds of simulation time and then activates `go`.
    Routine Timer_To_Activate_Object(float time, Ref<GameObject> go);

    void describe(Fields& f) override;
    void awake() override;
};
