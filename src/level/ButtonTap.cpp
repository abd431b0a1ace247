/*
 * Presses a button through scripted touch input instead of calling its handler, so the tap takes
 * the same route as a finger's. Buttons that lack the handler, are not interactable or have no tap
 * point are passed over, and without an InputSystem nothing is tapped.
 */
#include "level/ButtonTap.h"

#include "level/ScriptedInputRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"

#include <algorithm>

Button* tapBoundButton(Runtime& runtime, const std::vector<Button*>& buttons, std::string_view handler,
                       int finger) {
    InputSystem* input = runtime.system<InputSystem>();
    if (!input) return nullptr;
    for (Button* b : buttons) {
        const bool binds = std::any_of(b->onClick.begin(), b->onClick.end(),
                                       [&](const HandlerBinding& h) { return h.handlerName() == handler; });
        if (!binds || !b->isInteractable()) continue;
        const std::optional<Vec2> at = widgetTapPoint(b->gameObject());
        if (!at) continue;
        input->scriptTouchDown(finger, *at);
        input->scriptTouchUp(finger, *at);
        return b;
    }
    return nullptr;
}
