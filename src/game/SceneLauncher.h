#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

class GameObject;

// The boot screen's buttons: each opens one of the game's scenes by name. The back key asks before
// quitting: it shows `quitDialog`, whose Yes quits and whose No (or the back key again) closes it.
class SceneLauncher : public Behaviour {
public:
    Ref<GameObject> quitDialog;  // none: the back key quits at once

    void Open(std::string sceneName);
    void Quit();
    void AskQuit();
    void CancelQuit();

    void describe(Fields& f) override;
    void update() override;

private:
    bool asking() const;
};
