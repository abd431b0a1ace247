/*
 * Drives runPrefsCommand in-process against a MemoryStore, with string streams in place of the
 * standard ones. The prefs() helper collects the exit code and both output texts, and the tests
 * then look at the store itself for its entries and its number of saves. Code 2 means a wrong
 * command line and 1 a write that could not be saved.
 */
#include "app/PrefsCommand.h"
#include "platform/services/MemoryStore.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Outcome {
    // No command is expected to return -1, so an unset code cannot pass for a result.
    int code = -1;
    std::string out, err;
};

Outcome prefs(KeyValueStore& store, std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    Outcome r;
    r.code = runPrefsCommand(store, args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace

TEST(PrefsCommand, AWrongCommandLineOrAnEmptyKeyIsExitTwoAndChangesNothing) {
    // 2147483648 is one more than the largest 32-bit signed integer, so it must be refused and not
    // wrapped to a negative number.
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"lst"},
        {"list", "x"},
        {"get"},
        {"get", ""},
        {"set-int", "", "5"},
        {"set-string", "", "v"},
        {"set-int", "k"},
        {"set-int", "k", "5", "6"},
        {"set-int", "k", "five"},
        {"set-int", "k", "2147483648"},
    };
    for (const auto& args : wrong) {
        SCOPED_TRACE(testing::PrintToString(args));
        // A new store for each case, so that an entry or save left by one cannot be blamed on
        // another.
        MemoryStore store;
        const Outcome r = prefs(store, args);
        EXPECT_EQ(r.code, 2);
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(store.entries().empty());
        EXPECT_EQ(store.saveCount(), 0);
    }
}

TEST(PrefsCommand, ListEscapesSoThatEveryLineIsOneEntryOfThreeFields) {
    MemoryStore store;
    store.setString("tab\tkey", "two\nlines");
    store.setString("back\\slash", "c:\\new\\table");
    // The explicit length of 4 keeps the bytes after the NUL; built from the literal alone, the
    // string would end at "a".
    store.setString("nul", std::string("a\0b\r", 4));
    store.setInt("plain", -3);
    const Outcome r = prefs(store, {"list"});
    EXPECT_EQ(r.code, 0);
    // Entries come out in key order, not in the order they were set. Tabs, newlines and
    // backslashes are escaped in keys and values, so a raw tab only ever separates fields.
    EXPECT_EQ(r.out,
              "back\\\\slash\tstring\tc:\\\\new\\\\table\n"
              "nul\tstring\ta\\x00b\\r\n"
              "plain\tint\t-3\n"
              "tab\\tkey\tstring\ttwo\\nlines\n");
}

TEST(PrefsCommand, SetStringWithADashTakesTheValueFromStandardInputByteForByte) {
    MemoryStore store;
    // Longer than one command-line argument may be (128 KiB on Linux), with the bytes a shell mangles.
    std::string value(300 * 1024, 'x');
    // Nine bytes, with the length given because of the NUL among them. The trailing newline must
    // survive too.
    value += std::string("\n\t\0\\ end\n", 9);
    const Outcome r = prefs(store, {"set-string", "Long", "-"}, value);
    EXPECT_EQ(r.code, 0) << r.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two values of 300 KiB.
    EXPECT_TRUE(store.getString("Long") == value);
    EXPECT_EQ(store.saveCount(), 1);
    // Only the argument "-" has the special meaning; a dash arriving on the input is an ordinary
    // value.
    EXPECT_EQ(prefs(store, {"set-string", "Dash", "-"}, "-").code, 0);
    EXPECT_EQ(store.getString("Dash"), "-");
}

TEST(PrefsCommand, AWriteThatIsNotSavedIsExitOne) {
    // A store built with this reason refuses to save, which is what turns otherwise correct
    // commands into exit 1.
    MemoryStore store("the data folder is read-only");
    EXPECT_EQ(prefs(store, {"set-int", "c", "5"}).code, 1);
    EXPECT_EQ(prefs(store, {"set-string", "c", "-"}, "text").code, 1);
    EXPECT_EQ(store.saveCount(), 0);
    // Reading is fine.
    EXPECT_EQ(prefs(store, {"get", "c"}).code, 0);
    EXPECT_EQ(prefs(store, {"list"}).code, 0);
}
