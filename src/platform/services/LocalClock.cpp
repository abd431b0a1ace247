/*
 * Converts between calendar dates and a count of wall-clock seconds, and reads the device's local
 * time. daysFromCivil() and civilFromDays() undo each other; wallSeconds() and fromWallSeconds()
 * add the time of day, and valid() uses that pair as its test. A time zone enters only in now().
 */
#include "platform/services/LocalClock.h"

#include <ctime>

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, which makes the leap day the last day of a year; January and
    // February belong to the year before.
    y -= m <= 2;
    // Division rounds toward zero, so negative years are moved down first: -1 gives -400 / 400 =
    // -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the first two terms are 584388 and 135080, together 719468, so the result is
    // 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 to 9 are March to December, 10 and 11 are January and February of the
    // next calendar year, hence the one added to y below.
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

constexpr std::int64_t kDay = 86400;

}  // namespace

std::int64_t LocalDateTime::wallSeconds() const {
    return daysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

LocalDateTime LocalDateTime::fromWallSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / kDay;
    std::int64_t rest = seconds % kDay;
    // Before 1970 the remainder is negative: -1 second becomes day -1 and 86399, which is 23:59:59
    // on 31 December 1969.
    if (rest < 0) rest += kDay, --days;
    LocalDateTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

bool LocalDateTime::valid() const {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // The day exists when it survives the round trip through the day count.
    const LocalDateTime back = fromWallSeconds(wallSeconds());
    // 30 February 2025 comes back as 2 March and fails here.
    return back.day == day && back.month == month;
}

LocalDateTime SystemLocalClock::now() const {
    // The shift is added before the conversion, so daylight saving follows the shifted moment.
    const std::time_t shifted = std::time(nullptr) + static_cast<std::time_t>(offsetSeconds_);
    std::tm local{};
    localtime_r(&shifted, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as the one before
    return t;
}
