#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

class GameObject;

// What happens to a widget under a finger (or the mouse).
enum class PointerEventType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag
};

inline const std::vector<std::string>& enumNames(PointerEventType) {
    static const std::vector<std::string> names{"PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                                                "PointerClick", "BeginDrag",   "Drag",        "EndDrag"};
    return names;
}

// The event a widget receives. Positions are screen pixels, origin at the bottom left, y up.
struct PointerEventData {
    int pointerId = 0;              // the finger
    Vec2 position{0, 0};            // where the finger is now
    Vec2 delta{0, 0};               // moved since the previous event of this finger
    Vec2 pressPosition{0, 0};       // where it went down
    GameObject* pressed = nullptr;  // the object that took the press (valid during the call only)
    bool dragging = false;
};

// A component that takes pointer events. Events go to the first object, from the widget hit upward,
// that has a handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerEvent(PointerEventType type, const PointerEventData& data) = 0;
    // A widget that follows drags keeps its finger when the finger leaves it (a steering wheel);
    // every other widget is released when its finger slides off.
    virtual bool followsDrag() const { return false; }
};
