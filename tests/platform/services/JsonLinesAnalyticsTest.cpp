/*
 * Runs the JSON-lines analytics on a temporary folder and an in-memory store, then reads
 * analytics.jsonl back to check what was kept. One helper sends a fixed trio of events and another
 * parses the file, so the tests compare line counts and fields. The player's consent is an integer
 * in the store, under the key handed to the constructor.
 */
#include "platform/services/JsonLinesAnalytics.h"
#include "platform/services/MemoryStore.h"
#include "support/SceneTestContext.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// A file that does not exist gives an empty list, because the stream fails to open and the loop
// never starts; the declined case counts on that. A line that is not JSON throws and so fails the
// test.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

void reportThree(Analytics& a) {
    a.levelCompleted("LevelComplete", "3");
    a.levelFailed("LevelFail", "0");
    a.designEvent("GamePlay");
}

}  // namespace

TEST(JsonLinesAnalytics, WritesOneParseableLinePerEventAndAppendsAcrossLaunches) {
    TempDir dir;
    MemoryStore store;
    {
        JsonLinesAnalytics analytics(store, dir.path(), "ConsentValue");
        reportThree(analytics);
        // Flushed per line: readable while the game still runs.
        EXPECT_EQ(readLines(dir.path() / "analytics.jsonl").size(), 3u);
    }
    JsonLinesAnalytics next(store, dir.path(), "ConsentValue");
    next.designEvent("MainMenu");

    const auto lines = readLines(dir.path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const auto& line : lines)
        EXPECT_TRUE(std::regex_match(line.at("time").get<std::string>(), iso)) << line;
    EXPECT_EQ(lines[0].at("event"), "LevelComplete");
    EXPECT_EQ(lines[0].at("level"), "3");
    EXPECT_EQ(lines[0].at("name"), "LevelComplete");
    EXPECT_EQ(lines[1].at("event"), "LevelFail");
    EXPECT_EQ(lines[1].at("level"), "0");
    EXPECT_EQ(lines[2].at("event"), "design");
    EXPECT_EQ(lines[2].at("name"), "GamePlay");
    EXPECT_FALSE(lines[2].contains("level"));
    EXPECT_EQ(lines[3].at("name"), "MainMenu");
}

TEST(JsonLinesAnalytics, NothingIsWrittenOnceThePlayerDeclined) {
    struct Case {
        int consent;
        // Lines expected after reportThree: its three events, or none. Only the value 1 stops the
        // writing.
        std::size_t lines;
    } cases[] = {{0, 3}, {1, 0}, {2, 3}};  // not asked, declined, accepted
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consent);
        TempDir dir;
        MemoryStore store;
        store.setInt("ConsentValue", c.consent);
        JsonLinesAnalytics analytics(store, dir.path(), "ConsentValue");
        reportThree(analytics);
        EXPECT_EQ(readLines(dir.path() / "analytics.jsonl").size(), c.lines);
    }
}

TEST(JsonLinesAnalytics, AFolderThatCannotBeWrittenIsReportedOnce) {
    TempDir dir;
    // A file stands where the data folder should be.
    const auto blocked = dir.write("data", "not a folder");
    MemoryStore store;
    LogCapture log;
    JsonLinesAnalytics analytics(store, blocked, "ConsentValue");
    reportThree(analytics);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("analytics.jsonl"), std::string::npos) << log.errors()[0];

    // Once the folder can be written, events are kept again.
    std::filesystem::remove(blocked);
    // The path is free now but no folder stands there, so the analytics has to create it before
    // this event can be written. The three events refused earlier are not made up for, hence one
    // line below and not four.
    analytics.designEvent("GamePlay");
    EXPECT_EQ(readLines(blocked / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(log.errors().size(), 1u);
}
