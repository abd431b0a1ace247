/*
 * Starts the game binary headless with timed click scripts or a state dump, and judges each run
 * from outside by its exit code and captured output. A test first writes the script or scene it
 * needs into a temporary folder, then passes the quoted paths on the command line. Runs that look
 * for messages capture the log too, while the dump run drops it so that its output can be parsed
 * as JSON.
 */
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>

namespace fs = std::filesystem;

namespace {

// fmt builds the quoted text: GCC 12 warns falsely about the string concatenation.
std::string quoted(const fs::path& p) { return fmt::format("'{}'", p.string()); }

// Standard output alone (the log goes to standard error).
CommandResult runQuiet(const std::string& arguments) {
    // The redirection sits inside the parentheses, so anything added after this string applies to
    // the group and cannot bring the log back.
    return runCommand("( " + vantrel(arguments) + " 2>/dev/null )");
}

// A scene with one button that ends the run, so a script's tap on it shows in the exit.
constexpr const char* kQuitScene = R"({"scene": "Quit", "objects": [
  {"id": "launcher", "name": "Launcher", "components": [{"type": "SceneLauncher"}]},
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "quit", "name": "QuitButton", "components": [
      {"type": "RectTransform", "sizeDelta": [300, 100]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"object": "#launcher", "component": "SceneLauncher", "handler": "Quit"}]}]}]}
]})";

}  // namespace

TEST(ScriptCommand, ABadScriptLineStopsTheRunBeforeItStartsNamingFileAndLine) {
    TempDir dir;
    const fs::path script = dir.write("bad.txt", "# taps\n1 click Ok\n2 tap Ok\n");
    const CommandResult run = runCommand(
        vantrel("--headless --frames 5 --data-dir " + quoted(dir.path()) + " --script " + quoted(script)));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find(script.string() + ":3: "), std::string::npos) << run.output;
    // One newline means the message came alone, without start-up log lines around it.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(fs::exists(dir.path() / "vantrel.log")) << "nothing ran";

    const CommandResult missing =
        runCommand(vantrel("--headless --frames 5 --script " + quoted(dir.path() / "none.txt")));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.output.find("none.txt"), std::string::npos) << missing.output;
}

TEST(ScriptCommand, AScriptTapsAWidgetThroughTheUiOnTheFrameClock) {
    TempDir dir;
    dir.write("scenes/Quit.json", kQuitScene);
    // 0.5 s is frame 30 at the headless 1/60 s; without the tap the run would last 600 frames.
    const fs::path script = dir.write("tap.txt", "0.5 click QuitButton\n0.2 click NoSuchWidget\n");
    const CommandResult run =
        runCommand(vantrel("--headless --frames 600 --scene Quit --assets " + quoted(dir.path()) +
                           " --data-dir " + quoted(dir.path()) + " --script " + quoted(script)));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The script lists 0.5 before 0.2. The miss at 0.2 s (frame 12) must be logged without ending
    // the run, or the later tap could not quit it.
    EXPECT_NE(run.output.find("no widget \"NoSuchWidget\" is shown"), std::string::npos) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("stopped after 3[0-2] frames")))
        << "quit on the tap's frame\n"
        << run.output;
}

TEST(ScriptCommand, DumpStateWritesOneJsonObjectWithTheChoicesOfTheCommandLine) {
    TempDir dir;
    const CommandResult run = runQuiet("--headless --frames 3 --data-dir " + quoted(dir.path()) +
                                       " --level 6 --bike 4 --control-mode 2 --dump-state");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // With exceptions off, bad text gives a discarded value instead of a throw. Trailing text
    // after the object counts as bad too, so this also proves that nothing else was printed.
    const nlohmann::json d = nlohmann::json::parse(run.output, nullptr, false);
    ASSERT_FALSE(d.is_discarded()) << run.output;
    EXPECT_EQ(d.at("Constant").at("levelControllerVar"), 6);
    EXPECT_EQ(d.at("Constant").at("bikeIndex"), 4);
    EXPECT_EQ(d.at("Constant").at("ControlModeDecider"), 2);
    EXPECT_TRUE(d.at("TimeLeft").is_null()) << "the splash has no gameplay screen";
    EXPECT_TRUE(d.at("shownPanels").is_array());
}
