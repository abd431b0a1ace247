#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/HandlerBinding.h"
#include "platform/ui/PointerEvents.h"

#include <functional>
#include <set>
#include <vector>

class Graphic;

// A pressable widget: tints its graphic for the normal, pressed and disabled looks (and may swap the
// sprite), and on a release over it calls its on-click handlers. Several fingers may hold it; it
// counts as pressed while any does.
class Button : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic that shows the looks; default: the one on this object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressedSprite;   // sprite shown while pressed (an Image target); empty: keep it
    std::string disabledSprite;  // sprite shown while not interactable; empty: keep it
    std::vector<HandlerBinding> onClick;

    void describe(Fields& f) override;
    void awake() override;
    void onDisable() override;
    void lateUpdate() override;

    void setInteractable(bool value);
    bool isInteractable() const { return interactable; }
    bool isPressed() const { return !fingers_.empty(); }
    // Code listeners, called after the bound handlers.
    void addOnClickListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllOnClickListeners() { listeners_.clear(); }
    // Runs the click as a release over the button would.
    void click();

    void onPointerEvent(PointerEventType type, const PointerEventData& data) override;

private:
    void applyLook();
    std::set<int> fingers_;
    std::vector<std::function<void()>> listeners_;
    std::string normalSprite_;
    bool normalSpriteKnown_ = false;
};
