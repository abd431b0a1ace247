#pragma once

#include <functional>
#include <vector>

// A list of handlers raised together, in the order they were added.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    explicit Event(Handler first) { handlers_.push_back(std::move(first)); }

    Event& operator+=(Handler handler) {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    void raise(Args... args) const {
        // A copy: a handler may add another while the event is being raised.
        const auto handlers = handlers_;
        for (const Handler& h : handlers)
            if (h) h(args...);
    }
    void operator()(Args... args) const { raise(args...); }
    std::size_t size() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

private:
    std::vector<Handler> handlers_;
};
