#pragma once

// A platform service that takes part in the frame (physics, rendering, input, audio). The runtime
// calls every system's hooks in the order the systems were added.
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;

    // Frame stage 1: window events, input devices.
    virtual void beginFrame() {}
    // Frame stage 2, once per fixed step after the components' physics-step hooks.
    virtual void physicsStep(float /*seconds*/) {}
    // Frame stage 2, after every system's physics step: contact callbacks.
    virtual void afterPhysicsStep() {}
    // After the frame's last fixed step, before the frame hooks: bodies write their interpolated
    // poses to their transforms here, so cameras and the renderer see smooth motion.
    virtual void beforeUpdate(float /*interpolation*/) {}
    // After the after-frame hooks, before destruction and scene changes.
    virtual void endFrame() {}
    // Frame stage 7; `interpolation` is how far (0..1) the clock is into the next fixed step.
    virtual void render(float /*interpolation*/) {}
    // Around a scene change.
    virtual void sceneUnloading() {}
    virtual void sceneLoaded() {}
    // The app lost or regained focus, or went to the background.
    virtual void pausedChanged(bool /*paused*/) {}
    // Blocks until an event is queued or `seconds` pass; false when the system has no events to wait on.
    virtual bool waitForEvents(double /*seconds*/) { return false; }
};
