#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

// Opens and closes a panel from buttons. A panel that pauses stops the simulation while it is open
// (time scale 0) and lets it run again when it closes.
class PanelOpener : public Behaviour {
public:
    Ref<GameObject> panel;
    bool pauses = true;

    void describe(Fields& f) override;
    void Open();
    void Close();
};
