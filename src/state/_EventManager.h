#pragma once

#include "platform/core/Event.h"
#include "state/_CustomUtilities.h"

// The game's events. Each starts with a handler that does nothing, so raising one never meets an
// empty list.
class _EventManager : public _CustomUtilities::PersistentSingleton<_EventManager> {
public:
    int _winCounter = 0;

    static inline Event<bool> OnGamePaused{[](bool) {}};
    static inline Event<> OnLevelPassed{[] {}};
    static inline Event<> OnLevelFailed{[] {}};
    static inline Event<> OnCheckpointAchieved{[] {}};
    static inline Event<bool> OnEnemyTargetLocated{[](bool) {}};

    void describe(Fields& f) override;
};
