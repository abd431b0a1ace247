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
    SCOPED_TRACE(m[0].str());
    // Five seconds of the script: throttle, a right turn, a short brake, then a left turn. A bike that
    // rides on a gripping tyre covers about 21 m, reaches about 29 and stays in first gear; a spinning
    // rear wheel shows as early up-shifts.
    EXPECT_GT(std::stof(m[1]), 17.0f);  // metres
    EXPECT_LT(std::stof(m[1]), 26.0f);
    EXPECT_GT(std::stof(m[2]), 25.0f);
    EXPECT_LT(std::stof(m[2]), 34.0f);
    EXPECT_EQ(std::stoi(m[3]), 1);
}
