#pragma once

#include <cstdint>

// Simulation and real time of the runtime, in seconds. Simulation time is scaled by the time scale,
// so a scale of 0 freezes everything that runs on it.
class Clock {
public:
    static constexpr float kFixedStep = 0.02f;

    // Scaled time of this frame; inside a physics step the fixed step.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime() : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedStep; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // Scaled seconds since the runtime started.
    float time() const { return static_cast<float>(time_); }
    double timeExact() const { return time_; }
    // Scaled seconds since the current scene finished loading.
    float timeSinceLevelLoad() const { return static_cast<float>(time_ - sceneLoadTime_); }
    // Real seconds since the runtime started, not affected by the time scale.
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeExact() const { return unscaledTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

private:
    friend class Runtime;
    void beginFrame(float frameSeconds) {
        unscaledDeltaTime_ = frameSeconds;
        deltaTime_ = frameSeconds * timeScale_;
        unscaledTime_ += frameSeconds;
        time_ += deltaTime_;
    }
    void endFrame() { ++frameCount_; }
    void markSceneLoaded() { sceneLoadTime_ = time_; }

    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    double time_ = 0;
    double unscaledTime_ = 0;
    double sceneLoadTime_ = 0;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};
