#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

// A data folder of its own for each run, removed afterwards.
struct DataFolder {
    fs::path path;
    DataFolder() {
        std::string name = (fs::temp_directory_path() / "vantrel-e2e-XXXXXX").string();
        if (mkdtemp(name.data())) path = name;
    }
    ~DataFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

class AutopilotEndToEnd : public ::testing::TestWithParam<int> {};

// The real game, headless, on a fresh data folder: the autopilot plays the level from the load on.
TEST_P(AutopilotEndToEnd, RidesTheLevelFromItsSpawnPointIntoTheParkingSpot) {
    const int level = GetParam();
    DataFolder data;
    ASSERT_FALSE(data.path.empty());
    const CommandResult run = runCommand(
        vantrel(fmt::format("--headless --autopilot --level {} --data-dir '{}'", level, data.path.string())));
    const std::regex result("(LevelComplete|LevelFail) " + std::to_string(level) + " .*\n");
    std::smatch line;
    ASSERT_TRUE(std::regex_search(run.output, line, result)) << run.output;
    EXPECT_EQ(run.exitCode, line[1] == "LevelComplete" ? 0 : 1) << run.output;
    EXPECT_NE(run.output.find("autopilot: standing in the parking spot"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("entered the no-touch volume"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("backing out"), std::string::npos) << "the ride never got stuck\n"
                                                                 << run.output;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutopilotEndToEnd, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
