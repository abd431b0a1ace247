#pragma once

#include "platform/core/Math.h"

#include <vector>

// What the rider's thumbs do this frame.
struct RideCommand {
    bool throttle = false;
    bool brake = false;  // the back button, which brakes while rolling forward
    float steer = 0;     // -1..1, positive right
};

// How the bike turns, measured on the bike: the distance between its axles and the front wheel's
// steering lock.
struct BikeGeometry {
    float wheelBase = 1.4f;  // metres
    float maxSteer = 30;     // degrees of the front wheel at full steering at low speed
};

// Follows a path on the ground with pure pursuit, at a speed planned for its corners and for
// stopping at its end.
class PathFollower {
public:
    float cruiseSpeed = 18;    // m/s on straights
    float cornerSpeed = 7;     // m/s through a right-angle corner
    float braking = 4.5f;      // m/s^2 the plan slows down with
    float stopBraking = 4.5f;  // m/s^2 for the stop at the end
    float creepSpeed = 1.6f;   // m/s the last metres are ridden at

    void setPath(std::vector<Vec3> points);
    const std::vector<Vec3>& points() const { return points_; }

    // `forward` is the bike's heading, `speed` its signed forward speed (m/s).
    RideCommand update(const Vec3& position, const Vec3& forward, float speed, const BikeGeometry& bike);

    // Metres left to the end along the path, from the bike's place on it.
    float remaining() const { return remaining_; }
    // How far the bike is from the path sideways (metres).
    float offPath() const { return offPath_; }
    // The speed the plan wants here (m/s).
    float plannedSpeed() const { return planned_; }
    // Metres along the path the bike has come, and the whole length.
    float travelled() const { return s_; }
    float length() const { return at_.empty() ? 0 : at_.back(); }
    // The point `s` metres along the path on the ground (x, z), and the riding direction there.
    Vec2 pointAt(float s) const;
    Vec2 directionAt(float s) const;
    // A limit on the speed for the next updates (m/s), from what lies ahead off the plan (traffic).
    void setSpeedCap(float cap) { cap_ = cap; }
    // Rides `metres` to the right of the path (negative: left), to pass a car; reached gradually.
    void setSideShift(float metres) { shift_ = metres; }
    float sideShift() const { return shiftNow_; }

private:
    void locate(const Vec2& p);
    float allowedSpeed(float s) const;

    std::vector<Vec3> points_;
    std::vector<Vec2> flat_;
    std::vector<float> at_;           // arc length at each point
    std::vector<float> cornerLimit_;  // speed limit at each point
    std::size_t segment_ = 0;
    float s_ = 0;
    float remaining_ = 0;
    float offPath_ = 0;
    float planned_ = 0;
    float cap_ = 1e9f;
    float shift_ = 0, shiftNow_ = 0;
};
