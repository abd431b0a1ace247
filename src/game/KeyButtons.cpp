/*
 * Turns one key into a click on the first usable button of a list. start() resolves the key name
 * once, and an unknown name is logged there and leaves update() idle.
 */
#include "game/KeyButtons.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"

void KeyButtons::describe(Fields& f) { f("key", key)("buttons", buttons); }

void KeyButtons::start() {
    code_ = keyFromName(key);
    if (code_ == KeyCode::None)
        Log::error("\"{}\": KeyButtons: unknown key \"{}\"", gameObject().name(), key);
}

void KeyButtons::update() {
    const InputSystem* input = runtime().system<InputSystem>();
    if (!input || code_ == KeyCode::None) return;
    const bool pressed = code_ == KeyCode::Escape ? input->backPressed() : input->getKeyDown(code_);
    if (!pressed) return;
    for (const Ref<Button>& ref : buttons) {
        Button* button = ref.get();
        // Empty, hidden and disabled entries are passed over; the return after the click keeps one
        // press to one button.
        if (!button || !button->isActiveAndEnabled() || !button->isInteractable()) continue;
        button->click();
        return;
    }
}
