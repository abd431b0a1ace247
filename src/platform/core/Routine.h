#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

class Scheduler;

// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
    enum class Kind { NextFrame, SimulationTime, RealTime, Condition };
    Kind kind = Kind::NextFrame;
    double until = 0;                 // seconds on the clock the kind names
    std::function<bool()> condition;  // for Kind::Condition
};

struct WaitSeconds {
    float seconds;
};
struct WaitRealtime {
    float seconds;
};
struct WaitNextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
};

class Routine;

// Anything with isDone() (a web request, a purchase) can be awaited directly.
template <class T>
concept Pollable = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};

// A multi-step behaviour written as a C++20 coroutine, run by the runtime's scheduler:
//   Routine Door::open() { co_await wait(2.0f); ... }
// Routines are started through a behaviour (startRoutine) and die with it.
class Routine {
public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        RoutineWait wait;
        std::shared_ptr<bool> finished = std::make_shared<bool>(false);

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        struct Suspend {
            promise_type& promise;
            RoutineWait wait;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) { promise.wait = std::move(wait); }
            void await_resume() const noexcept {}
        };
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitRealtime w);
        Suspend await_transform(WaitNextFrame) { return {*this, {}}; }
        Suspend await_transform(WaitUntil w) {
            return {*this, {RoutineWait::Kind::Condition, 0, std::move(w.condition)}};
        }
        // Runs another routine and waits for it to finish.
        Suspend await_transform(Routine&& child);
        template <Pollable T>
        Suspend await_transform(T& request) {
            return {*this, {RoutineWait::Kind::Condition, 0, [&request] { return request.isDone(); }}};
        }
    };

    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { destroy(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to whoever will run it.
    Handle release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The waits a routine can co_await; inside a behaviour, its members of the same names.
namespace routine {
inline WaitSeconds wait(float seconds) { return {seconds}; }
inline WaitRealtime waitRealtime(float seconds) { return {seconds}; }
inline WaitNextFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }
} // namespace routine
