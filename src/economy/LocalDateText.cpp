/*
 * Converts local dates to and from the stored text, and spans of seconds to log text. The parsers
 * walk the string with a shared position that number() and literal() move forward, and the first
 * piece that doesn't fit ends the attempt. A date that was read must also pass
 * LocalDateTime::valid() before it is returned.
 */
#include "economy/LocalDateText.h"

#include <fmt/format.h>

#include <cctype>

namespace LocalDateText {

namespace {

// Reads 1..maxDigits digits at `at`; exactly maxDigits when `exact`.
bool number(const std::string& s, std::size_t& at, int maxDigits, bool exact, int& out) {
    int n = 0, digits = 0;
    // Reading stops at maxDigits even if more digits follow: with a limit of 2, "123" gives 12 and
    // leaves the position on the 3, so the literal expected next fails. The limit also keeps n far
    // from overflow.
    while (at < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[at]))) {
        n = n * 10 + (s[at] - '0');
        ++at, ++digits;
    }
    out = n;
    return exact ? digits == maxDigits : digits > 0;
}

bool literal(const std::string& s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

std::optional<LocalDateTime> checked(const LocalDateTime& t) {
    if (!t.valid()) return std::nullopt;
    return t;
}

std::optional<LocalDateTime> parseIso(const std::string& s) {
    LocalDateTime t;
    std::size_t at = 0;
    if (!number(s, at, 4, true, t.year) || !literal(s, at, '-') || !number(s, at, 2, true, t.month) ||
        !literal(s, at, '-') || !number(s, at, 2, true, t.day))
        return std::nullopt;
    if (!literal(s, at, 'T') && !literal(s, at, ' ')) return std::nullopt;
    // The position must have reached the end, so trailing text such as a zone suffix makes the
    // parse fail.
    if (!number(s, at, 2, true, t.hour) || !literal(s, at, ':') || !number(s, at, 2, true, t.minute) ||
        !literal(s, at, ':') || !number(s, at, 2, true, t.second) || at != s.size())
        return std::nullopt;
    return checked(t);
}

// "M/d/yyyy h:mm:ss AM" or "M/d/yyyy H:mm:ss".
std::optional<LocalDateTime> parseDefault(const std::string& s) {
    LocalDateTime t;
    std::size_t at = 0;
    if (!number(s, at, 2, false, t.month) || !literal(s, at, '/') || !number(s, at, 2, false, t.day) ||
        !literal(s, at, '/') || !number(s, at, 4, true, t.year) || !literal(s, at, ' ') ||
        !number(s, at, 2, false, t.hour) || !literal(s, at, ':') || !number(s, at, 2, true, t.minute) ||
        !literal(s, at, ':') || !number(s, at, 2, true, t.second))
        return std::nullopt;
    // Nothing after the seconds means the 24-hour form, so the hour is taken as read.
    if (at == s.size()) return checked(t);
    const std::string rest = s.substr(at);
    const bool am = rest == " AM", pm = rest == " PM";
    if ((!am && !pm) || t.hour < 1 || t.hour > 12) return std::nullopt;
    // 12 counts as 0 before the half-day is added: 12 AM gives 0, 12 PM gives 12 and 9 PM gives
    // 21.
    t.hour = t.hour % 12 + (pm ? 12 : 0);
    return checked(t);
}

}  // namespace

std::string format(const LocalDateTime& t) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute,
                       t.second);
}

std::optional<LocalDateTime> parse(const std::string& text) {
    if (auto iso = parseIso(text)) return iso;
    return parseDefault(text);
}

std::string spanText(std::int64_t seconds) {
    const bool negative = seconds < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
    // value, whose signed negation would overflow.
    const std::uint64_t s =
        negative ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
    const std::uint64_t days = s / 86400;
    // 90000 seconds give 1 day and 01:00:00, shown as "1.01:00:00".
    const std::string clock = fmt::format("{:02}:{:02}:{:02}", s / 3600 % 24, s / 60 % 60, s % 60);
    if (days) return fmt::format("{}{}.{}", negative ? "-" : "", days, clock);
    return fmt::format("{}{}", negative ? "-" : "", clock);
}

}  // namespace LocalDateText
