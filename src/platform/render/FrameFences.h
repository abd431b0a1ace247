#pragma once

#include <cstdint>
#include <deque>

// Keeps the CPU at most a couple of frames ahead of the GPU. Without it a driver that never blocks
// on a swap (the offscreen one, vsync off) queues every frame's commands and textures until memory
// runs out, and the process then waits at exit for the backlog. One fence goes in after each shown
// frame; the frame from `framesInFlight` frames back must have finished before the next one starts.
// Needs the GL context current in every call.
class FrameFences {
public:
    static constexpr int kDefaultFramesInFlight = 2;
    static constexpr std::uint64_t kLongestWaitNs = 2'000'000'000;  // a hung GPU is not waited on forever

    // 0 puts no bound: the driver queues what it likes (to measure what the bound saves).
    explicit FrameFences(int framesInFlight = kDefaultFramesInFlight);
    FrameFences(const FrameFences&) = delete;
    FrameFences& operator=(const FrameFences&) = delete;

    // After the frame's buffer swap: fences it and waits for the oldest frame allowed in flight.
    void frameShown();
    // Waits for every fenced frame (before the context goes away).
    void finishAll();
    // The context was lost with its fences: forget them without touching GL.
    void forget() { fences_.clear(); }

    int framesInFlight() const { return framesInFlight_; }
    void setFramesInFlight(int frames);
    // Frames fenced and not yet known to be finished.
    int pending() const { return static_cast<int>(fences_.size()); }
    // Frames the CPU had to wait for so far (the GPU was the slower one).
    std::uint64_t waits() const { return waits_; }

private:
    void waitOldest();

    int framesInFlight_;
    std::deque<void*> fences_;  // GLsync, oldest first
    std::uint64_t waits_ = 0;
    bool warnedTimeout_ = false;
};
