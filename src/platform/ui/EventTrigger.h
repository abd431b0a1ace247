#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/HandlerBinding.h"
#include "platform/ui/PointerEvents.h"

#include <functional>
#include <vector>

// Calls handlers for chosen pointer events on its widget: bound in scene data, or added from code
// with the event data (a steering wheel reads the finger's position).
class EventTrigger : public Behaviour, public PointerHandler {
public:
    using Listener = std::function<void(const PointerEventData&)>;

    struct Entry {
        PointerEventType eventID = PointerEventType::PointerDown;
        std::vector<HandlerBinding> callback;
        std::vector<Listener> listeners;

        void describe(Fields& f) { f("eventID", eventID)("callback", callback); }
    };

    std::vector<Entry> triggers;

    void describe(Fields& f) override;

    // Adds a code listener to the entry for `type` (creating the entry).
    void addListener(PointerEventType type, Listener listener);
    void clearEntries() { triggers.clear(); }

    void onPointerEvent(PointerEventType type, const PointerEventData& data) override;
    bool followsDrag() const override;
};
