#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <regex>

TEST(DriveDemo, HeadlessRideMovesTheBikeAndPrintsItsSummary) {
    TempDir dir;
    const CommandResult r = runCommand(vantrel(
        "--headless --scene RideTest --frames 300 --drive-demo --data-dir '" + dir.path().string() + "'"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::smatch m;
    const std::regex line(R"(drive-demo: distance=([0-9.]+) max_speed=([0-9.]+) top_gear=([0-9]+))");
    ASSERT_TRUE(std::regex_search(r.output, m, line)) << r.output;
    EXPECT_GT(std::stof(m[1]), 10.0f);  // metres
    EXPECT_GT(std::stof(m[2]), 10.0f);
    EXPECT_GE(std::stoi(m[3]), 2);
}
