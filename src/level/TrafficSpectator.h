#pragma once

class Runtime;

// Watches the traffic without riding: dismisses the level's objective panel as a player would,
// leaves the bike standing and, when a result shows, taps its restart button, so that the traffic
// keeps running for every frame of a run. Taps go through the same on-screen operations as a
// player's finger. Run it before each frame.
class TrafficSpectator {
public:
    explicit TrafficSpectator(Runtime& runtime) : runtime_(runtime) {}

    void beforeFrame();
    int restarts() const { return restarts_; }

private:
    Runtime& runtime_;
    float lastTapAt_ = -10;  // real seconds
    int restarts_ = 0;
};
