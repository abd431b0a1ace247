/*
 * Keeps a button's look in step with its state and runs its click handlers. Pointer events add and
 * remove finger ids, and applyLook() derives tint and sprite from those ids and the interactable
 * flag. It also runs in lateUpdate(), so public fields written directly show up too.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/ui/Image.h"

void Button::describe(Fields& f) {
    f("interactable", interactable)("targetGraphic", targetGraphic)("normalColor", normalColor)(
        "pressedColor", pressedColor)("disabledColor", disabledColor)("pressedSprite", pressedSprite)(
        "disabledSprite", disabledSprite)("onClick", onClick);
}

void Button::awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>::of(getComponent<Graphic>());
    applyLook();
}

// The release may not arrive while the button is disabled; fingers left in the set would make it
// look pressed when it comes back.
void Button::onDisable() {
    fingers_.clear();
    applyLook();
}

void Button::lateUpdate() { applyLook(); }

void Button::setInteractable(bool value) {
    interactable = value;
    if (!value) fingers_.clear();
    applyLook();
}

void Button::applyLook() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    const bool pressed = interactable && isPressed();
    g->setTint(!interactable ? disabledColor : pressed ? pressedColor : normalColor);
    if (auto* image = dynamic_cast<Image*>(g)) {
        // The sprite the image has at the first call counts as the normal one, and later calls
        // return to it.
        if (!normalSpriteKnown_) {
            normalSprite_ = image->sprite;
            normalSpriteKnown_ = true;
        }
        std::string want = normalSprite_;
        if (!interactable && !disabledSprite.empty())
            want = disabledSprite;
        else if (pressed && !pressedSprite.empty())
            want = pressedSprite;
        if (image->sprite != want) image->setSprite(want);
    }
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // A handler may destroy or disable this button: run from a copy.
    const std::vector<HandlerBinding> bindings = onClick;
    // A binding with an empty handler name is passed over silently; a named one that fails is
    // logged.
    for (const HandlerBinding& b : bindings)
        if (!b.invoke() && !b.handlerName().empty())
            Log::error("UI: button \"{}\" on-click handler {}.{} has no live target", gameObject().name(),
                       b.componentType(), b.handlerName());
    // Copied as well, since a listener may add or clear listeners during the loop.
    const auto listeners = listeners_;
    for (const auto& l : listeners) l();
}

void Button::onPointerEvent(PointerEventType type, const PointerEventData& data) {
    switch (type) {
        case PointerEventType::PointerDown:
            if (interactable) fingers_.insert(data.pointerId);
            break;
        case PointerEventType::PointerUp:
            // Done even when not interactable, so no finger stays held; erasing an unknown id does
            // nothing.
            fingers_.erase(data.pointerId);
            break;
        case PointerEventType::PointerClick:
            if (interactable) click();
            break;
        default:
            break;
    }
    applyLook();
}
