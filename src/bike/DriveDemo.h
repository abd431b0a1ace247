#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <string>

class BikeCamera;
class BikeControl;
class Runtime;
class Transform;

// A scripted ride through the input system's scripted keys: throttle, a right turn, a brake, a left
// turn. Measures the followed bike's distance, top speed and top gear.
class DriveDemo {
public:
    explicit DriveDemo(Runtime& runtime) : runtime_(runtime) {}

    // Scripts the keys for the coming frame; `seconds` is the ride time so far.
    void beforeFrame(float seconds);
    // Measures the bike after the frame.
    void afterFrame();
    // "drive-demo: distance=<metres> max_speed=<speed unit> top_gear=<n>"
    std::string summary() const;

    float distance() const { return distance_; }
    float maxSpeed() const { return maxSpeed_; }
    int topGear() const { return topGear_; }

private:
    void key(int index, bool down);
    // The bike the camera follows (else any bike).
    BikeControl* riddenBike();

    Runtime& runtime_;
    float distance_ = 0;  // metres
    float maxSpeed_ = 0;
    int topGear_ = 0;
    bool havePosition_ = false;
    Vec3 last_{0};
    bool held_[4] = {};
    Ref<BikeCamera> camera_;
    const Transform* followed_ = nullptr;  // the camera's target when bike_ was found
    Ref<BikeControl> bike_;
};
