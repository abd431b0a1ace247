#pragma once

#include "platform/services/LocalClock.h"

#include <cstdint>
#include <optional>
#include <string>

// The text forms of the daily gift's stored date.
namespace LocalDateText {

// ISO 8601 local time to the second, the same on every device culture: "2026-12-24T09:05:00".
std::string format(const LocalDateTime& t);
// Reads the ISO form (a space may stand for the 'T') and the older default form that stores written
// before it hold ("12/24/2026 9:05:00 AM", or with a 24-hour clock and no AM/PM); none for anything
// else, or for a date that does not exist.
std::optional<LocalDateTime> parse(const std::string& text);
// A span of seconds as days, hours, minutes and seconds: "1.01:00:00", "23:00:00", "-2.00:00:00".
std::string spanText(std::int64_t seconds);

}  // namespace LocalDateText
