#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

// The level list's buttons: choosing a level, starting it, and back to the bike page.
class LevelSelectionUIController : public Behaviour {
public:
    // The level index last chosen on the list.
    static inline int counter = 0;

    Ref<GameObject> LevelSelectionImage;          // the level-list page
    Ref<GameObject> upperbar;                     // the coin bar
    Ref<GameObject> MainMenuBike;                 // the bike page's display
    Ref<GameObject> LoadingAfterClickPlayButton;  // loading overlay

    void describe(Fields& f) override;

    void GoingToSelectLevel(int select);
    void LevelSelectionPlayButton();
    void BackButton();
    // 5 s after Play: the big banner and the loading overlay go.
    void wait();
};
