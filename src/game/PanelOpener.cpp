/*
 * Shows or hides one panel and, if asked, stops and restarts the clock with it; because a repeated
 * Open or Close returns early, closing a closed panel leaves the time scale alone.
 */
#include "game/PanelOpener.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

void PanelOpener::describe(Fields& f) {
    f("panel", panel)("pauses", pauses);
    f.handler("Open", &PanelOpener::Open).handler("Close", &PanelOpener::Close);
}

void PanelOpener::Open() {
    GameObject* p = panel.get();
    if (!p || p->activeSelf()) return;
    p->setActive(true);
    if (pauses) runtime().clock().setTimeScale(0);
}

void PanelOpener::Close() {
    GameObject* p = panel.get();
    if (!p || !p->activeSelf()) return;
    p->setActive(false);
    if (pauses) runtime().clock().setTimeScale(1);
}
