/*
 * Plays the first level headless once per table row, with a script clicking widgets by name, and
 * compares the end of the run with the row. The run's standard output carries the JSON state dump,
 * which gives the shown panels and the clock, while its standard error goes to a file that is
 * searched for ad messages. Rows share no state, since each gets its own folder for script,
 * settings and log.
 */
#include "app/EndToEndSupport.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The rows fill this by position, so a new field belongs at the end with a default; put elsewhere,
// it would shift the values of the existing rows.
struct Play {
    const char* what;
    const char* script;                      // lines of the input script (unscaled seconds since the load)
    // Turned into frames at 60 per second: 8.5 s gives 510 frames, just short of the objective at
    // 9 s, and 9.5 s gives 570, just past it.
    float seconds;                           // how long the run lasts
    int removeAds = 0;                       // the stored "RemoveAds"
    std::vector<std::string> shown, hidden;  // panels by object name
    int clock = -1;                          // Constant::time at the end: 1 runs, 0 stopped, -1 any
    // A null text skips its check.
    const char* logHas = nullptr;
    const char* logLacks = nullptr;
};

// Level 1 (index 0) on the gameplay scene, played by a script through the screen's own widgets, as a
// finger would; at the end the state dump shows what the screen shows.
const Play kPlays[] = {
    {"without a skip the objective comes at 9 s", "", 8.5f, 0, {}, {"Objective0"}},
    {"without a skip the objective comes at 9 s", "", 9.5f, 0, {"Objective0"}, {}, 0},
    {"the skip at 4 s shows the objective at once", "4 click IntroSkip", 4.5f, 0, {"Objective0"}, {}, 0},
    {"after the skip and OK the objective does not come again at 9 s",
     "4 click IntroSkip\n5 click ObjectiveOk0",
     12,
     0,
     {},
     {"Objective0"},
     1},
    {"pause stops the clock",
     "4 click IntroSkip\n5 click ObjectiveOk0\n7 click PauseButton",
     8,
     0,
     {"PausePanel"},
     {},
     0,
     "ads: interstitial at placement 3"},
    {"resume lets it run again",
     "4 click IntroSkip\n5 click ObjectiveOk0\n7 click PauseButton\n8 click PauseResume",
     9,
     0,
     {},
     {"PausePanel"},
     1},
    {"RemoveAds 1 shows no ads",
     "4 click IntroSkip\n5 click ObjectiveOk0\n7 click PauseButton",
     8,
     1,
     {"PausePanel"},
     {},
     0,
     nullptr,
     "ads: "},
};

TEST(ScriptedPlayEndToEnd, TheScreenAnswersAScriptedFinger) {
    for (const Play& play : kPlays) {
        // The seconds are part of the trace because two rows share the same description.
        SCOPED_TRACE(fmt::format("{} ({} s)", play.what, play.seconds));
        TempFolder dir;
        ASSERT_FALSE(dir.path.empty());
        const fs::path script = dir.path / "play.txt";
        // The unnamed stream closes at the end of the statement, so the script is on disk before
        // the game starts.
        std::ofstream(script) << play.script << "\n";
        const std::string data = fmt::format(" --data-dir '{}'", dir.path.string());
        // The setting has to be stored before the run, in the same data folder. It is written for
        // 0 as well, so a row does not lean on the default.
        runCommand(vantrel(fmt::format("prefs set-int RemoveAds {}", play.removeAds) + data));
        const fs::path log = dir.path / "stderr.txt";
        // Splitting the streams keeps log lines out of the JSON and lets the log be searched by
        // itself.
        const CommandResult run = runCommand(fmt::format(
            "( {} 2>'{}' )",
            vantrel(fmt::format("--headless --scene 'SmallCity (Touch) 1' --level 0 --frames {} --dump-state "
                                "--script '{}'",
                                static_cast<int>(play.seconds * 60), script.string()) +
                    data),
            log.string()));
        ASSERT_EQ(run.exitCode, 0) << run.output << readFile(log);
        const nlohmann::json state = nlohmann::json::parse(run.output, nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << run.output;
        const auto& panels = state.at("shownPanels");
        for (const std::string& p : play.shown)
            EXPECT_NE(std::find(panels.begin(), panels.end(), p), panels.end()) << p << " shown: " << panels;
        for (const std::string& p : play.hidden)
            EXPECT_EQ(std::find(panels.begin(), panels.end(), p), panels.end()) << p << " hidden: " << panels;
        if (play.clock >= 0) {
            // The comparison is with a bool, so the dump must hold true or false here; a JSON
            // number 1 would not be equal to true.
            EXPECT_EQ(state.at("Constant").at("time"), play.clock == 1);
        }
        const std::string text = readFile(log);
        if (play.logHas) {
            EXPECT_NE(text.find(play.logHas), std::string::npos) << text;
        }
        if (play.logLacks) {
            EXPECT_EQ(text.find(play.logLacks), std::string::npos) << text;
        }
    }
}

}  // namespace
