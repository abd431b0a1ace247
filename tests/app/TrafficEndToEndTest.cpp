#include "app/EndToEndSupport.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <regex>

namespace {

const std::regex kReport(
    "traffic: spawned=([0-9]+) recycled=([0-9]+) max_live=([0-9]+) stuck=([0-9]+) car_collisions=([0-9]+) "
    "red_light_runs=([0-9]+) sim_seconds=([0-9]+\\.[0-9])\n");

const std::regex kPedestrians("\npedestrians: spawned=([0-9]+) recycled=([0-9]+) knocked_down=([0-9]+)\n");

}  // namespace

// Without the autopilot a spectator dismisses the objective, lets the level's clock run out and
// restarts from the fail panel, so the run goes on for all its frames and the report covers both
// attempts.
TEST(TrafficEndToEnd, TheSpectatorKeepsTheLevelRunningAcrossARestart) {
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const CommandResult run = runCommand(vantrel(fmt::format(
        "--headless --level 3 --frames 2400 --traffic-stats --data-dir '{}'", data.path.string())));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("(ObjectiveCancel)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(Restart)"), std::string::npos) << run.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, kReport)) << run.output;
    EXPECT_NEAR(std::stod(m[7]), 40.0, 0.5) << "every frame after the load runs the simulation";
    // Level index 3 fills the city with traffic, within the manager's limit of 8 live cars.
    EXPECT_GT(std::stoi(m[1]), 0);
    EXPECT_GE(std::stoi(m[3]), 1);
    EXPECT_LE(std::stoi(m[3]), 8);
}

TEST(TrafficEndToEnd, WithTheAutopilotTheReportFollowsItsLine) {
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const CommandResult run = runCommand(vantrel(
        fmt::format("--headless --autopilot --level 0 --traffic-stats --data-dir '{}'", data.path.string())));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("LevelComplete 0 [^\n]*\ntraffic: spawned=0 ")))
        << run.output;
    EXPECT_TRUE(std::regex_search(run.output, kReport)) << run.output;
    EXPECT_EQ(run.output.find("traffic spectator"), std::string::npos) << "the autopilot plays alone";
}

// Level index 5 fills the city with pedestrians as well; the autopilot rides through them to its win
// and knocks none of them down.
TEST(TrafficEndToEnd, TheAutopilotWinsAmongPedestriansAndKnocksNoneDown) {
    TempFolder data;
    ASSERT_FALSE(data.path.empty());
    const CommandResult run = runCommand(vantrel(
        fmt::format("--headless --autopilot --level 5 --traffic-stats --data-dir '{}'", data.path.string())));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("LevelComplete 5 stars=3 "))) << run.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.output, m, kPedestrians)) << run.output;
    EXPECT_GT(std::stoi(m[1]), 0) << "pedestrians were spawned";
    EXPECT_EQ(std::stoi(m[3]), 0) << run.output;
}
