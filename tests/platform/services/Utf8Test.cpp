#include "platform/services/Utf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII", true},
        {std::string("nul \0 inside", 12), true},
        {"\xc3\xa9", true},           // é
        {"\xe6\x97\xa5", true},       // 日
        {"\xf0\x9f\x8f\x8d", true},   // a motorbike
        {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF, the last one
        {"\xee\x80\x80", true},       // U+E000, just past the surrogates
        {"\x80", false},              // a continuation with no lead
        {"caf\xe9", false},           // Latin-1
        {"\xc0\xaf", false},          // overlong '/'
        {"\xc1\xbf", false},          // overlong
        {"\xe0\x80\xaf", false},      // overlong in three bytes
        {"\xf0\x8f\xbf\xbf", false},  // overlong in four bytes
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // above U+10FFFF
        {"\xf5\x80\x80\x80", false},  // no such lead byte
        {"\xff", false},
        {"\xe6\x97", false},   // cut off at the end
        {"\xe6\x97x", false},  // cut off in the middle
        {"\xc3\xa9\xc3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(isValidUtf8(c.text), c.valid);
    }
}
