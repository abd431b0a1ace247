#pragma once

#include "platform/core/RuntimeSystem.h"

#include <cstdint>

// A date and time on the device's wall clock, in its own time zone, to the second.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;

    // Seconds since 1970-01-01 00:00:00 of the same wall clock, counting every day as 24 hours (so
    // the difference of two readings is what the wall clock shows, whatever daylight saving did).
    std::int64_t wallSeconds() const;
    static LocalDateTime fromWallSeconds(std::int64_t seconds);
    // A real date with fields in range (30 February is not).
    bool valid() const;
    bool operator==(const LocalDateTime&) const = default;
};

// The device's local date and time, behind an interface so that tests and the command line can set it.
class LocalClock : public RuntimeSystem {
public:
    virtual LocalDateTime now() const = 0;
};

// The system's clock in the system's time zone, shifted by a number of hours (--clock-offset).
class SystemLocalClock : public LocalClock {
public:
    explicit SystemLocalClock(double offsetHours = 0)
        : offsetSeconds_(static_cast<std::int64_t>(offsetHours * 3600)) {}
    LocalDateTime now() const override;

private:
    std::int64_t offsetSeconds_;
};

// A clock that reads what the test set; `advanceHours` moves it.
class FixedLocalClock : public LocalClock {
public:
    explicit FixedLocalClock(LocalDateTime at) : at_(at) {}
    LocalDateTime now() const override { return at_; }
    void set(LocalDateTime at) { at_ = at; }
    void advanceHours(double hours) {
        at_ = LocalDateTime::fromWallSeconds(at_.wallSeconds() + static_cast<std::int64_t>(hours * 3600));
    }

private:
    LocalDateTime at_;
};
