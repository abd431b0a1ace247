/*
 * Fires timed calls and resumes coroutines once a frame, measured against a Clock it only reads.
 * Calls wait in a heap ordered by due time; routines sit in a list and are polled, each against
 * the wait its last co_await left in the promise. While run() works, new calls and routines
 * collect in side lists that are merged at its end, so what it iterates over does not grow under
 * it. Cancelling, stopping and owner death only leave a mark, and a later pass of run() skips or
 * drops the marked entries.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <exception>

namespace {
// Firing a repeating call more often than this within one frame means its interval is far below the
// frame time; the rest is dropped rather than stalling the frame.
constexpr int kMaxCatchUpPerFrame = 1000;
// At this floor the cap of 1000 firings covers about one second of catch-up in a single frame.
constexpr float kMinInterval = 0.001f;  // seconds
} // namespace

struct Scheduler::Call {
    const Component* owner = nullptr;
    LivenessToken life;
    MethodKey key;
    bool hasKey = false;
    std::function<void()> call;
    double due = 0;
    double interval = -1;
    std::uint64_t sequence = 0;
    bool cancelled = false;
};

struct Scheduler::Task {
    RoutineId id = 0;
    const Component* owner = nullptr;
    LivenessToken life;
    Routine::Handle handle;
    std::uint64_t waitFrame = 0;  // frame in which the current wait began
    bool stopped = false;
    ~Task() {
        if (handle) handle.destroy();
    }
};

namespace {
// The standard heap functions keep the largest element in front, so "greater" here means later:
// the earliest due call surfaces, and among equal times the one scheduled first.
struct Later {
    template <class P>
    bool operator()(const P& a, const P& b) const {
        return a->due != b->due ? a->due > b->due : a->sequence > b->sequence;
    }
};
} // namespace

// Rethrowing inside the handler lets the exception be sorted by type. Nothing leaves this
// function, so the routine goes on to its final suspend point and the frame loop continues.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error("routine stopped by an exception: {}", e.what());
    } catch (...) {
        Log::error("routine stopped by an unknown exception");
    }
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds w) {
    return {*this, {RoutineWait::Kind::SimulationTime, scheduler->clock().timeExact() + w.seconds, {}}};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitRealtime w) {
    return {*this, {RoutineWait::Kind::RealTime, scheduler->clock().unscaledTimeExact() + w.seconds, {}}};
}

Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& child) {
    Routine::Handle handle = child.release();
    if (!handle) return {*this, {}};
    // Shared with the waiting parent because the child's task, and the promise with it, can be
    // erased before the parent checks the flag.
    std::shared_ptr<bool> done = handle.promise().finished;
    // The child gets the owner and liveness of the routine being resumed, so stopAll() and the
    // owner's death reach both.
    scheduler->startChild(scheduler->currentOwner_, scheduler->currentLife_, handle);
    return {*this, {RoutineWait::Kind::Condition, 0, [done] { return *done; }}};
}

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}
Scheduler::~Scheduler() { clear(); }

void Scheduler::pushCall(std::unique_ptr<Call> call) {
    call->sequence = sequence_++;
    // Pushing into calls_ here could let a zero-delay call that reschedules itself keep run() busy
    // forever; from incoming_ it fires in the next run() at the earliest.
    if (running_) {
        incoming_.push_back(std::move(call));
        return;
    }
    calls_.push_back(std::move(call));
    std::push_heap(calls_.begin(), calls_.end(), Later{});
}

void Scheduler::invoke(const Component& owner, const MethodKey& key, std::function<void()> call, float delay,
                       float interval) {
    auto c = std::make_unique<Call>();
    c->owner = &owner;
    c->life = owner.liveness();
    c->key = key;
    c->hasKey = true;
    c->call = std::move(call);
    c->due = clock_.timeExact() + std::max(0.0f, delay);
    // An interval of 0.0002 becomes 0.001, while 0 or a negative one makes a single call.
    c->interval = interval > 0 ? std::max(interval, kMinInterval) : -1;
    pushCall(std::move(c));
}

void Scheduler::after(float delay, LivenessToken guard, std::function<void()> call) {
    auto c = std::make_unique<Call>();
    c->life = std::move(guard);
    c->call = std::move(call);
    c->due = clock_.timeExact() + std::max(0.0f, delay);
    pushCall(std::move(c));
}

void Scheduler::cancel(const Component& owner, const MethodKey* key) {
    auto matches = [&](const std::unique_ptr<Call>& c) {
        return c->owner == &owner && c->hasKey && (!key || c->key == *key);
    };
    for (auto& c : calls_)
        if (matches(c)) c->cancelled = true;
    for (auto& c : incoming_)
        if (matches(c)) c->cancelled = true;
    // The call being fired has been taken out of the heap, so a callback that cancels its own
    // repetition is found only here.
    if (firing_ && firing_->owner == &owner && firing_->hasKey && (!key || firing_->key == *key))
        firing_->cancelled = true;
}

bool Scheduler::isInvoking(const Component& owner, const MethodKey* key) const {
    auto matches = [&](const std::unique_ptr<Call>& c) {
        return !c->cancelled && c->life && c->life->alive && c->owner == &owner && c->hasKey &&
               (!key || c->key == *key);
    };
    return std::any_of(calls_.begin(), calls_.end(), matches) ||
           std::any_of(incoming_.begin(), incoming_.end(), matches);
}

RoutineId Scheduler::start(const Component& owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    return startChild(&owner, owner.liveness(), handle);
}

RoutineId Scheduler::startChild(const Component* owner, const LivenessToken& life, Routine::Handle handle) {
    auto task = std::make_unique<Task>();
    task->id = nextRoutine_++;
    task->owner = owner;
    task->life = life;
    task->handle = handle;
    handle.promise().scheduler = this;
    const RoutineId id = task->id;
    // Stays valid while the routine runs, even if it starts others and the lists move their
    // pointers, because the task itself stays in place on the heap.
    Task& ref = *task;
    newTasks_.push_back(std::move(task));
    // Unlike a wait, the first stretch of a routine runs at once, inside the caller's frame.
    if (resumeTask(ref)) ref.stopped = true;
    if (!running_) {
        for (auto& t : newTasks_) tasks_.push_back(std::move(t));
        newTasks_.clear();
    }
    return id;
}

bool Scheduler::resumeTask(Task& task) {
    const Component* previousOwner = currentOwner_;
    LivenessToken previousLife = currentLife_;
    currentOwner_ = task.owner;
    currentLife_ = task.life;
    task.handle.resume();
    currentOwner_ = previousOwner;
    currentLife_ = previousLife;
    // Stamped after the resume, so a wait begun in frame 7 is not looked at before frame 8, even
    // if it asks for 0 seconds.
    task.waitFrame = clock_.frameCount();
    return task.handle.done();
}

// Only marks the task, since a routine may stop itself and its frame cannot be destroyed while it
// is executing.
void Scheduler::stop(RoutineId id) {
    for (auto* list : {&tasks_, &newTasks_})
        for (auto& t : *list)
            if (t->id == id) t->stopped = true;
}

void Scheduler::stopAll(const Component& owner) {
    for (auto* list : {&tasks_, &newTasks_})
        for (auto& t : *list)
            if (t->owner == &owner) t->stopped = true;
}

bool Scheduler::isRunning(RoutineId id) const {
    for (auto* list : {&tasks_, &newTasks_})
        for (auto& t : *list)
            if (t->id == id) return !t->stopped && t->life && t->life->alive;
    return false;
}

void Scheduler::run() {
    running_ = true;
    const double now = clock_.timeExact();

    while (!calls_.empty() && calls_.front()->due <= now) {
        std::pop_heap(calls_.begin(), calls_.end(), Later{});
        std::unique_ptr<Call> c = std::move(calls_.back());
        calls_.pop_back();
        if (c->cancelled || !c->life || !c->life->alive) continue;
        int fired = 0;
        firing_ = c.get();
        // Catches up on missed firings: with an interval of 0.5, due at 1.0 and now 2.1, it fires
        // for 1.0, 1.5 and 2.0 and leaves 2.5. The callback may cancel the call or destroy the
        // owner, hence the checks in each round.
        do {
            c->call();
            ++fired;
            if (c->interval <= 0) break;
            c->due += c->interval;
        } while (c->due <= now && !c->cancelled && c->life->alive && fired < kMaxCatchUpPerFrame);
        firing_ = nullptr;
        if (c->interval > 0 && !c->cancelled && c->life->alive) {
            // Reached after the cap. Moving the due time past now drops the rest of the backlog
            // and lets the outer loop end.
            if (c->due <= now) c->due = now + c->interval;
            calls_.push_back(std::move(c));
            std::push_heap(calls_.begin(), calls_.end(), Later{});
        }
    }

    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.stopped || !t.life || !t.life->alive) continue;
        if (clock_.frameCount() <= t.waitFrame) continue;  // every wait lasts into a later frame
        const RoutineWait& wait = t.handle.promise().wait;
        bool ready = true;
        switch (wait.kind) {
        case RoutineWait::Kind::NextFrame: break;
        case RoutineWait::Kind::SimulationTime: ready = now >= wait.until; break;
        case RoutineWait::Kind::RealTime: ready = clock_.unscaledTimeExact() >= wait.until; break;
        case RoutineWait::Kind::Condition: ready = !wait.condition || wait.condition(); break;
        }
        if (ready && resumeTask(t)) t.stopped = true;
    }

    running_ = false;
    for (auto& c : incoming_) {
        if (c->cancelled) continue;
        calls_.push_back(std::move(c));
        std::push_heap(calls_.begin(), calls_.end(), Later{});
    }
    incoming_.clear();
    for (auto& t : newTasks_) tasks_.push_back(std::move(t));
    newTasks_.clear();
    // Finished, stopped and orphaned routines go last, when this loop is resuming none, because
    // erasing a task destroys its coroutine frame.
    std::erase_if(tasks_, [](const std::unique_ptr<Task>& t) { return t->stopped || !t->life || !t->life->alive; });
}

void Scheduler::clear() {
    calls_.clear();
    incoming_.clear();
    tasks_.clear();
    newTasks_.clear();
}

std::size_t Scheduler::pendingCalls() const {
    std::size_t n = 0;
    for (auto* list : {&calls_, &incoming_})
        for (auto& c : *list)
            if (!c->cancelled && c->life && c->life->alive) ++n;
    return n;
}

std::size_t Scheduler::runningRoutines() const {
    std::size_t n = 0;
    for (auto* list : {&tasks_, &newTasks_})
        for (auto& t : *list)
            if (!t->stopped && t->life && t->life->alive) ++n;
    return n;
}
