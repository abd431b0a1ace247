#pragma once

#include "platform/core/Ref.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A list of handlers raised together, in the order they were added. Adding gives an id that removes
// the handler again. A handler added for an owner (a component or an object) goes with its owner:
// once the owner is destroyed it is never called again, so an event that outlives scene loads (the
// game's static events) never calls into a destroyed object.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Event() = default;
    explicit Event(Handler first) { add(std::move(first)); }

    Id add(Handler handler) { return addEntry(std::move(handler), nullptr); }
    // Lives as long as `owner` (anything with a liveness token: Component, GameObject).
    template <class Owner>
    Id add(const Owner& owner, Handler handler) {
        return addEntry(std::move(handler), owner.liveness());
    }
    // A member function of `owner`, removed with it: OnLevelPassed.add(*this, &ParkIt::levelPassed).
    template <class C>
    Id add(C& owner, void (C::*method)(Args...)) {
        C* self = &owner;
        return addEntry([self, method](Args... args) { (self->*method)(args...); }, owner.liveness());
    }
    Event& operator+=(Handler handler) {
        add(std::move(handler));
        return *this;
    }
    // False when no such handler is (still) there.
    bool remove(Id id) {
        const auto it =
            std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }

    void raise(Args... args) const {
        // A copy: a handler may add or remove handlers (its own included) while the event is raised.
        const std::vector<Entry> entries = entries_;
        for (const Entry& e : entries) {
            if (!e.handler || !e.live() || !contains(e.id)) continue;  // gone since the raise began
            e.handler(args...);
        }
        prune();
    }
    void operator()(Args... args) const { raise(args...); }
    // Handlers that can still be called.
    std::size_t size() const {
        prune();
        return entries_.size();
    }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        Id id;
        Handler handler;
        LivenessToken owner;  // null: lives until removed
        bool live() const { return !owner || owner->alive; }
    };

    Id addEntry(Handler handler, LivenessToken owner) {
        prune();
        entries_.push_back({++lastId_, std::move(handler), std::move(owner)});
        return lastId_;
    }
    bool contains(Id id) const {
        return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    }
    // Drops the handlers whose owner was destroyed.
    void prune() const {
        std::erase_if(entries_, [](const Entry& e) { return !e.live(); });
    }

    mutable std::vector<Entry> entries_;
    Id lastId_ = 0;
};
