#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class Clock;
class Component;

// Identifies a member function for timed calls, so that cancelling names the same operation that was
// scheduled (two member pointers of one class compare equal when they name the same function).
struct MethodKey {
    const std::type_info* type = nullptr;
    std::array<unsigned char, 16> bytes{};
    bool operator==(const MethodKey& other) const { return *type == *other.type && bytes == other.bytes; }

    template <class T>
    static MethodKey of(void (T::*method)()) {
        static_assert(sizeof(method) <= sizeof(bytes));
        MethodKey key;
        key.type = &typeid(method);
        std::memcpy(key.bytes.data(), &method, sizeof(method));
        return key;
    }
};

using RoutineId = std::uint64_t;

// Timed calls and routines on simulation time (frozen at a time scale of 0). Everything scheduled
// for a component is dropped once that component is destroyed.
class Scheduler {
public:
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Calls `call` after `delay` seconds and then, if interval > 0, every `interval` seconds.
    void invoke(const Component& owner, const MethodKey& key, std::function<void()> call, float delay,
                float interval = -1);
    // Cancels the owner's calls of one method, or all of them when key is null.
    void cancel(const Component& owner, const MethodKey* key);
    bool isInvoking(const Component& owner, const MethodKey* key) const;
    // A delayed call that no component owns; it is skipped if `guard` died meanwhile.
    void after(float delay, LivenessToken guard, std::function<void()> call);

    // Runs the routine at once up to its first wait; it then resumes from run().
    RoutineId start(const Component& owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    bool isRunning(RoutineId id) const;

    // Fires what is due and resumes routines whose wait is over (once a frame).
    void run();
    // Drops everything (runtime shutdown).
    void clear();

    std::size_t pendingCalls() const;
    std::size_t runningRoutines() const;
    const Clock& clock() const { return clock_; }

private:
    struct Call;
    struct Task;
    friend struct Routine::promise_type;
    RoutineId startChild(const Component* owner, const LivenessToken& life, Routine::Handle handle);
    bool resumeTask(Task& task);
    void pushCall(std::unique_ptr<Call> call);

    const Clock& clock_;
    std::vector<std::unique_ptr<Call>> calls_;     // a min-heap on (due, sequence)
    std::vector<std::unique_ptr<Call>> incoming_;  // scheduled while run() fires
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<std::unique_ptr<Task>> newTasks_;  // started while run() resumes
    std::uint64_t sequence_ = 0;
    RoutineId nextRoutine_ = 1;
    bool running_ = false;
    Call* firing_ = nullptr;  // the call being made now (out of the heap while it runs)
    const Component* currentOwner_ = nullptr;  // owner of the routine being resumed
    LivenessToken currentLife_;
};
