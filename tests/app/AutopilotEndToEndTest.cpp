#include "app/EndToEndSupport.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;

CommandResult autopilot(int level, const fs::path& data, const std::string& more = "") {
    return runCommand(vantrel(
        fmt::format("--headless --autopilot --level {} --data-dir '{}'{}", level, data.string(), more)));
}

class AutopilotEndToEnd : public ::testing::TestWithParam<int> {};

// The real game, headless, on a fresh data folder: the autopilot plays the level from the load on,
// wins it with full health and the store holds what the win paid.
TEST_P(AutopilotEndToEnd, WinsTheLevelAndTheStoreHoldsItsReward) {
    const int level = GetParam();
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const CommandResult run = autopilot(level, data.path);
    EXPECT_EQ(run.output.find("entered the no-touch volume"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("backing out"), std::string::npos) << "the ride never got stuck\n"
                                                                 << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::regex win(fmt::format("LevelComplete {} stars=3 coins=\\+150 time=[0-9]+\\.[0-9]\n", level));
    EXPECT_TRUE(std::regex_search(run.output, win)) << run.output;
    // Levels 2 and 4 charge first (indices 1 and 3), level 3 repairs: the battery-full message is closed
    // by its button, the repair is waited out.
    if (level == 1 || level == 3) {
        EXPECT_NE(run.output.find("(TimePopupCross1)"), std::string::npos) << run.output;
    }
    if (level == 2) {
        EXPECT_NE(run.output.find("autopilot: repaired"), std::string::npos) << run.output;
    }
    const std::string dir = fmt::format(" --data-dir '{}'", data.path.string());
    EXPECT_EQ(runCommand(vantrel("prefs get CoinsController" + dir)).output, "150\n");
    EXPECT_EQ(runCommand(vantrel(fmt::format("prefs get Stars{}", level) + dir)).output, "3\n");
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotEndToEnd, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// The game's content with the level table changed: a level that cannot be won in time or on its charge.
TEST(AutopilotEndToEndLoss, SaysWhyALevelWasLostAndExitsOne) {
    TempFolder assets, data;
    ASSERT_FALSE(assets.path.empty() || data.path.empty());
    for (const auto& entry : fs::directory_iterator(VANTREL_ASSETS_DIR))
        if (entry.path().filename() != "levels.json")
            fs::create_symlink(entry.path(), assets.path / entry.path().filename());
    nlohmann::json table = nlohmann::json::parse(std::ifstream(fs::path(VANTREL_ASSETS_DIR) / "levels.json"));
    table["levels"][0]["startBattery"] = 0.05;  // empty within a few seconds of riding
    table["levels"][4]["timeLimit"] = 20;       // the garage alone takes longer
    std::ofstream(assets.path / "levels.json") << table.dump();
    const std::string content = fmt::format(" --assets '{}'", assets.path.string());
    for (const auto& [level, reason] : {std::pair{0, "battery"}, std::pair{4, "time"}}) {
        SCOPED_TRACE(level);
        const CommandResult run = autopilot(level, data.path, content);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(fmt::format("LevelFail {} reason={}\n", level, reason)), std::string::npos)
            << run.output;
    }
}

}  // namespace
