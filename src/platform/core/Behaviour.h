#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"

class Collider;
struct Collision;

// A component with frame hooks, timed calls and routines.
class Behaviour : public Component {
public:
    Behaviour() { isBehaviour_ = true; }

    // Runs once before the first frame hook (after every wake-up of the same load).
    virtual void start() {}
    virtual void update() {}
    // Runs every physics step (0.02 s of simulation time), before the world steps.
    virtual void fixedUpdate() {}
    // Runs after every frame hook and the timed calls of the frame.
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    // Draws this behaviour's immediate-mode overlay, when the overlay is shown.
    virtual void onOverlay() {}
    // Runs once as the application shuts down, on every behaviour still in the scene (shown or not),
    // before anything is destroyed; a scene change does not run it.
    virtual void onApplicationQuit() {}

    bool hasStarted() const { return started_; }
    // Start-ups of one frame run by this order, lowest first, and in scene order within one value:
    // a component that builds on what others' start-ups reset asks to come later.
    virtual int startOrder() const { return 0; }

    // Timed calls of this behaviour's own operations, on simulation time:
    //   invoke(&ParkIt::countDown, 0.15f)        once after 0.15 s
    //   invoke(&ParkIt::countDown, 0.15f, 1.0f)  then every second
    template <class T>
    void invoke(void (T::*method)(), float delay, float interval = -1);
    template <class T>
    void cancelInvoke(void (T::*method)());
    void cancelInvoke();
    template <class T>
    bool isInvoking(void (T::*method)()) const;
    bool isInvoking() const;

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

protected:
    static WaitSeconds wait(float seconds) { return {seconds}; }
    static WaitRealtime waitRealtime(float seconds) { return {seconds}; }
    static WaitNextFrame nextFrame() { return {}; }
    static WaitUntil waitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

private:
    Scheduler& scheduler() const;
};

template <class T>
void Behaviour::invoke(void (T::*method)(), float delay, float interval) {
    T* self = static_cast<T*>(this);
    scheduler().invoke(*this, MethodKey::of(method), [self, method] { (self->*method)(); }, delay, interval);
}

template <class T>
void Behaviour::cancelInvoke(void (T::*method)()) {
    const MethodKey key = MethodKey::of(method);
    scheduler().cancel(*this, &key);
}

template <class T>
bool Behaviour::isInvoking(void (T::*method)()) const {
    const MethodKey key = MethodKey::of(method);
    return scheduler().isInvoking(*this, &key);
}
