/*
 * Watches the key-value store for failing writes and shows a timed notice with the reason. addTo()
 * creates the object from a template, start() hides the panel, and update() raises it once and
 * then counts it down.
 */
#include "game/SavingNotice.h"

#include "platform/core/Assets.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneError.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Text.h"

void SavingNotice::addTo(Runtime& runtime) {
    try {
        const auto source = runtime.assets().loadTemplate(kTemplate);
        if (GameObject* notice = runtime.scene().instantiate(*source))
            runtime.scene().dontDestroyOnLoad(*notice);
    } catch (const SceneError& e) {
        // Without it the game still runs; the store's own lines are in the log.
        Log::error("{}", e.what());
    }
}

void SavingNotice::describe(Fields& f) { f("showSeconds", showSeconds)("panel", panel)("reason", reason); }

void SavingNotice::start() { show(false); }

void SavingNotice::update() {
    // told_ is not cleared again, so writes that keep failing do not bring the notice back.
    if (!told_ && prefs().writesFailing()) {
        told_ = true;
        const std::string why = prefs().notSavingReason();
        Log::info("saved data: progress is not being saved this launch ({})", why);
        if (Text* text = reason.get()) text->text = why;
        secondsLeft_ = showSeconds;
        show(true);
        return;
    }
    if (secondsLeft_ <= 0) return;
    // Unscaled time lets the notice run out even while a pause holds the time scale at 0.
    secondsLeft_ -= runtime().clock().unscaledDeltaTime();
    if (secondsLeft_ <= 0) show(false);
}

void SavingNotice::show(bool visible) {
    if (GameObject* p = panel.get()) p->setActive(visible);
}
