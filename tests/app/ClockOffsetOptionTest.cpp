/*
 * Checks that the text given to --clock-offset becomes a signed, possibly fractional number of
 * hours, and that SystemLocalClock built with such a number runs that far ahead of the plain one.
 * The parsing tests go through parse(), which builds an argv for parseOptions; the last test skips
 * the options and builds the clocks directly.
 */
#include "app/Options.h"
#include "platform/services/LocalClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Options parse(std::vector<const char*> words) {
    // parseOptions gets an argv like main's, whose first word is the program name, so the option
    // under test starts at index 1.
    words.insert(words.begin(), "vantrel");
    return parseOptions(static_cast<int>(words.size()), words.data());
}

TEST(ClockOffsetOption, TakesHoursEitherWay) {
    const struct {
        const char* value;
        double hours;
    } cases[] = {{"25", 25}, {"-48", -48}, {"1.5", 1.5}, {"0", 0}, {"876000", 876000}};
    for (const auto& c : cases) {
        const Options o = parse({"--clock-offset", c.value});
        EXPECT_EQ(o.error, "") << c.value;
        EXPECT_DOUBLE_EQ(o.clockOffsetHours, c.hours) << c.value;
    }
    EXPECT_DOUBLE_EQ(parse({}).clockOffsetHours, 0);
}

TEST(ClockOffsetOption, RefusesWhatIsNoNumberOfHours) {
    for (const char* value : {"tomorrow", "25h", "nan", "inf", "1e9", "-900000", " 3"}) {
        const Options o = parse({"--clock-offset", value});
        EXPECT_EQ(o.error,
                  std::string("--clock-offset needs a number of hours within a century either way, got \"") +
                      value + "\"")
            << value;
    }
    EXPECT_EQ(parse({"--clock-offset"}).error, "--clock-offset needs a value");
    EXPECT_NE(parse({"--clock-offset", ""}).error, "");
}

// The shifted clock reads the system's local time that many hours on.
TEST(ClockOffsetOption, ShiftsTheLocalClock) {
    const LocalDateTime now = SystemLocalClock().now();
    const LocalDateTime later = SystemLocalClock(25).now();
    const std::int64_t shift = later.wallSeconds() - now.wallSeconds();
    // A second may tick between the two readings, and a daylight-saving change may fall between them.
    EXPECT_GE(shift, 24 * 3600 - 1);
    // A shift of 25 hours is 90000 s. The limits allow one hour and one second on each side: 86399
    // to 93601.
    EXPECT_LE(shift, 26 * 3600 + 1);
    EXPECT_TRUE(now.valid());
}

}  // namespace
