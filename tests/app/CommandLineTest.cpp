/*
 * Runs the vantrel program through a shell, one process per command, and judges it by its exit
 * code, its printed output and the files it leaves in a temporary data folder. State passes from
 * one command to the next only through that folder, so commands that belong together share the
 * same --data-dir. Exit code 2 stands for a wrong command line, while a missing key or an unusable
 * content folder gives 1. Tests that need content of their own write small scene files into a
 * second temporary folder and pass it as --assets.
 */
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// Single quotes keep spaces and shell characters in a path from splitting the argument; the path
// itself must hold no single quote.
std::string quoted(const fs::path& p) { return fmt::format("'{}'", p.string()); }
}  // namespace

TEST(CommandLine, HeadlessRunsThePrefsCommandsAndTheStoreAcrossProcesses) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    EXPECT_EQ(runCommand(vantrel("--headless --frames 120" + dir)).exitCode, 0);
    EXPECT_TRUE(fs::exists(data.path() / "vantrel.log"));

    // Each command is a process of its own, so the value read back below can only have come from
    // the data folder.
    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController 1234" + dir)).exitCode, 0);
    EXPECT_EQ(runCommand(vantrel("prefs set-string Language 'Portuguese'" + dir)).exitCode, 0);
    // A run of the game between the writes and the reads shows that starting and quitting leaves
    // the stored entries as they were.
    EXPECT_EQ(runCommand(vantrel("--headless --frames 5" + dir)).exitCode, 0);
    CommandResult get = runCommand(vantrel("prefs get CoinsController" + dir));
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.output, "1234\n");
    CommandResult list = runCommand(vantrel("prefs list" + dir));
    EXPECT_EQ(list.output, "CoinsController\tint\t1234\nLanguage\tstring\tPortuguese\n");

    // A key that is not stored is exit 1, with the key named in the output. A value that is no
    // integer, such as "lots", is a wrong command line and so exit 2.
    CommandResult missing = runCommand(vantrel("prefs get Missing" + dir));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Missing"), std::string::npos);
    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController lots" + dir)).exitCode, 2);
    EXPECT_EQ(runCommand(vantrel("--frames many")).exitCode, 2);
}

TEST(CommandLine, GarbageOverTheStoreIsKeptAsideAndTheGameStillRuns) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    // Written before the first launch, so the game meets a store file that is no database instead
    // of creating a new one.
    std::ofstream(data.path() / "prefs.db") << "garbage garbage garbage";
    CommandResult run = runCommand(vantrel("--headless --frames 10" + dir));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("prefs.db.corrupt-"), std::string::npos);
    // Exactly one file may carry the prefix: none would mean the old bytes were lost, and more
    // than one that a single launch moved the store aside repeatedly.
    int aside = 0;
    for (auto& e : fs::directory_iterator(data.path()))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    // With the damaged file out of the way, the same folder must take and return values again.
    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController 5" + dir)).exitCode, 0);
    EXPECT_EQ(runCommand(vantrel("prefs get CoinsController" + dir)).output, "5\n");
}

TEST(CommandLine, ASceneThatCannotLoadExitsNonZeroWithTheReason) {
    TempDir data;
    TempDir assets;
    // The scene is valid JSON with one fault, a field that Constant does not have. The message
    // expected below leads to it step by step: file, object id, component type, field.
    assets.write(
        "scenes/Broken.json",
        R"({"scene": "Broken", "objects": [{"id": "menu", "components": [{"type": "Constant", "volume": 3}]}]})");
    const std::string common = " --headless --frames 5 --data-dir " + quoted(data.path());

    CommandResult none = runCommand(vantrel("--scene NoSuchScene" + common));
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.output.find("NoSuchScene"), std::string::npos);

    CommandResult broken = runCommand(vantrel("--scene Broken --assets " + quoted(assets.path()) + common));
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_NE(
        broken.output.find(
            "assets/scenes/Broken.json: object 'menu': component 'Constant': field 'volume': unknown field"),
        std::string::npos)
        << broken.output;
}

TEST(CommandLine, LevelSetsTheLevelIndexBeforeTheFirstSceneStarts) {
    TempDir data;
    TempDir assets;
    // Three groups: the level's group shows, and its log line names the index the scene saw at start.
    assets.write("scenes/Levels.json", R"({"scene": "Levels", "objects": [
        {"id": "g0", "active": false}, {"id": "g1", "active": false}, {"id": "g2", "active": false},
        {"id": "manager", "components": [{"type": "LevelsManager", "level": ["#g0", "#g1", "#g2"]}]}]})");
    const std::string common = " --headless --frames 2 --scene Levels --assets " + quoted(assets.path()) +
                               " --data-dir " + quoted(data.path());
    // The last case gives no --level and must behave like --level 0.
    for (const auto& [arguments, line] : std::vector<std::pair<std::string, std::string>>{
             {"--level 2", "GamePlay     2"}, {"--level 0", "GamePlay     0"}, {"", "GamePlay     0"}}) {
        SCOPED_TRACE(arguments);
        const CommandResult run = runCommand(vantrel(arguments + common));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The added newline pins the end of the number; without it "GamePlay     2" would also be
        // found in a line ending in 20.
        EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << run.output;
    }
}

namespace {
// Splits at newlines and drops them. A final newline adds no empty line, so "a\n" gives one line
// and empty text gives none, while a blank line in the middle does count.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
}  // namespace

TEST(CommandLine, AWrongValueIsACommandLineErrorInOneLineNamingTheOption) {
    // Each pair holds the arguments and the option that the message must name. The values cover
    // zero, negative, fractional, empty, too large and missing ones, and a number too big for 32
    // bits (99999999999).
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--width 0", "--width"},
        {"--height -3", "--height"},
        {"--width 16385", "--width"},
        {"--height 1e3", "--height"},
        {"--data-dir ''", "--data-dir"},
        {"--assets ''", "--assets"},
        {"--scene ''", "--scene"},
        {"--screenshot ''", "--screenshot"},
        {"--frames -1", "--frames"},
        {"--frame-time 0", "--frame-time"},
        {"--width", "--width"},
        {"--no-such-option", "--no-such-option"},
        {"--level 11", "--level"},
        {"--level -1", "--level"},
        {"--level 2.5", "--level"},
        {"--level ''", "--level"},
        {"--level", "--level"},
        {"--level 99999999999", "--level"},
        {"--bike 5", "--bike"},
        {"--bike -1", "--bike"},
        {"--bike ''", "--bike"},
        {"--script ''", "--script"},
        {"--control-mode 3", "--control-mode"},
        {"--control-mode x", "--control-mode"},
        {"--autopilot", "--autopilot"},
        {"--autopilot --level 10", "--autopilot"},
        {"--ride-on", "--ride-on"},
        {"--ride-on --level 3", "--ride-on"},
    };
    for (const auto& [arguments, option] : cases) {
        SCOPED_TRACE(arguments);
        // The case's arguments come last, so that an option given without its value, such as a
        // bare "--width", really ends the command line and cannot take the next word as its value.
        const CommandResult run = runCommand(vantrel("--headless --frames 1 " + arguments));
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(linesOf(run.output).size(), 1u) << run.output;
        EXPECT_NE(run.output.find(option), std::string::npos) << run.output;
    }
}

TEST(CommandLine, AContentFolderThatIsNotThereIsNamed) {
    TempDir data;
    TempDir empty;
    const std::string common = " --headless --frames 1 --data-dir " + quoted(data.path());
    // A name inside a folder just created empty, so it is certain not to exist.
    const fs::path missing = empty.path() / "no-such-folder";
    const CommandResult gone = runCommand(vantrel("--assets " + quoted(missing) + common));
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_NE(gone.output.find(missing.string() + " does not exist"), std::string::npos) << gone.output;
    // The folder exists this time but has no scenes folder in it, which needs a message of its
    // own.
    const CommandResult bare = runCommand(vantrel("--assets " + quoted(empty.path()) + common));
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_NE(bare.output.find(empty.path().string() + " has no scenes folder"), std::string::npos)
        << bare.output;
}

TEST(CommandLine, VersionPrintsTheVersionAndHelpHasOneLineForEachOption) {
    const CommandResult version = runCommand(vantrel("--version"));
    EXPECT_EQ(version.exitCode, 0);
    // regex_match must cover the whole output, so anything printed besides the version line fails.
    // Both "vantrel 1.2" and "vantrel 1.2.3" fit, each with its newline.
    EXPECT_TRUE(std::regex_match(version.output, std::regex("vantrel [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
        << version.output;

    const CommandResult help = runCommand(vantrel("--help"));
    EXPECT_EQ(help.exitCode, 0);
    const std::vector<std::string> lines = linesOf(help.output);
    for (const char* option :
         {"--headless", "--data-dir",   "--scene",        "--frames",       "--frame-time", "--assets",
          "--width",    "--height",     "--screenshot",   "--no-vsync",     "--level",      "--drive-demo",
          "--version",  "--help",       "--bike",         "--control-mode", "--autopilot",  "--ride-on",
          "--script",   "--dump-state", "--traffic-stats"}) {
        SCOPED_TRACE(option);
        // A help line is two spaces, the option, perhaps a placeholder starting with a capital,
        // then spaces and a description starting in lower case. A space has to follow the option's
        // name, so the entry of a longer option with the same beginning is not counted for it.
        const std::regex entry("  " + std::string(option) + "( [A-Z][A-Za-z.]*)? +[a-z].*");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& l) { return std::regex_match(l, entry); }),
                  1);
    }
}

TEST(CommandLine, SetStringReadsStandardInputAndListKeepsEveryEntryOnOneLine) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    EXPECT_EQ(
        runCommand("printf 'two\\nlines\\tand \\\\' | " + vantrel("prefs set-string Note -" + dir)).exitCode,
        0);
    // Past the longest single argument Linux passes to a program (128 KiB).
    EXPECT_EQ(
        runCommand("head -c 300000 /dev/zero | tr '\\0' x | " + vantrel("prefs set-string Long -" + dir))
            .exitCode,
        0);
    // get prints the stored bytes unescaped and adds one newline, which is the last "\n" expected
    // here.
    EXPECT_EQ(runCommand(vantrel("prefs get Note" + dir)).output, "two\nlines\tand \\\n");
    EXPECT_EQ(runCommand(vantrel("prefs get Long" + dir)).output, std::string(300000, 'x') + "\n");
    const CommandResult list = runCommand(vantrel("prefs list" + dir));
    // Long sorts before Note and its 300000 characters come first, so the comparison starts at
    // Note. Here list writes the newline, tab and backslash as escapes, unlike get.
    EXPECT_EQ(list.output.substr(list.output.find("Note")), "Note\tstring\ttwo\\nlines\\tand \\\\\n");
    // The quotes pass an argument that is present but empty; an empty key is refused for reading
    // as well as for writing.
    EXPECT_EQ(runCommand(vantrel("prefs get ''" + dir)).exitCode, 2);
    EXPECT_EQ(runCommand(vantrel("prefs set-int '' 3" + dir)).exitCode, 2);
}
