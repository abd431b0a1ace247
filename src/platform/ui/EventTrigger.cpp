/*
 * Passes pointer events on a widget to the entries registered for their type, calling the bound
 * handlers of an entry before its code listeners.
 */
#include "platform/ui/EventTrigger.h"

#include "platform/core/Log.h"

void EventTrigger::describe(Fields& f) { f("triggers", triggers); }

void EventTrigger::addListener(PointerEventType type, Listener listener) {
    // The first entry of this type takes the listener, even one that came from scene data.
    for (Entry& e : triggers)
        if (e.eventID == type) {
            e.listeners.push_back(std::move(listener));
            return;
        }
    Entry e;
    e.eventID = type;
    e.listeners.push_back(std::move(listener));
    triggers.push_back(std::move(e));
}

void EventTrigger::onPointerEvent(PointerEventType type, const PointerEventData& data) {
    // Release and exit get through while disabled, so a handler that started something on press
    // can still end it.
    if (!isActiveAndEnabled() && type != PointerEventType::PointerUp && type != PointerEventType::PointerExit)
        return;
    // Handlers may change the entries: run from a copy.
    std::vector<Entry> entries;
    for (const Entry& e : triggers)
        if (e.eventID == type) entries.push_back(e);
    for (const Entry& e : entries) {
        for (const HandlerBinding& b : e.callback)
            if (!b.invoke() && !b.handlerName().empty())
                Log::error("UI: pointer handler {}.{} on \"{}\" has no live target", b.componentType(),
                           b.handlerName(), gameObject().name());
        for (const Listener& l : e.listeners) l(data);
    }
}

// The presence of an entry for a drag event decides, even if it holds no handlers yet.
bool EventTrigger::followsDrag() const {
    for (const Entry& e : triggers)
        if (e.eventID == PointerEventType::Drag || e.eventID == PointerEventType::BeginDrag ||
            e.eventID == PointerEventType::EndDrag)
            return true;
    return false;
}
