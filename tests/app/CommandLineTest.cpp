#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }
} // namespace

TEST(CommandLine, HeadlessRunsThePrefsCommandsAndTheStoreAcrossProcesses) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    EXPECT_EQ(runCommand(vantrel("--headless --frames 120" + dir)).exitCode, 0);
    EXPECT_TRUE(fs::exists(data.path() / "vantrel.log"));

    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController 1234" + dir)).exitCode, 0);
    EXPECT_EQ(runCommand(vantrel("prefs set-string Language 'Portuguese'" + dir)).exitCode, 0);
    EXPECT_EQ(runCommand(vantrel("--headless --frames 5" + dir)).exitCode, 0);
    CommandResult get = runCommand(vantrel("prefs get CoinsController" + dir));
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.output, "1234\n");
    CommandResult list = runCommand(vantrel("prefs list" + dir));
    EXPECT_EQ(list.output, "CoinsController\tint\t1234\nLanguage\tstring\tPortuguese\n");

    CommandResult missing = runCommand(vantrel("prefs get Missing" + dir));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("Missing"), std::string::npos);
    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController lots" + dir)).exitCode, 2);
    EXPECT_EQ(runCommand(vantrel("--frames many")).exitCode, 2);
}

TEST(CommandLine, GarbageOverTheStoreIsKeptAsideAndTheGameStillRuns) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    std::ofstream(data.path() / "prefs.db") << "garbage garbage garbage";
    CommandResult run = runCommand(vantrel("--headless --frames 10" + dir));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("prefs.db.corrupt-"), std::string::npos);
    int aside = 0;
    for (auto& e : fs::directory_iterator(data.path()))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(runCommand(vantrel("prefs set-int CoinsController 5" + dir)).exitCode, 0);
    EXPECT_EQ(runCommand(vantrel("prefs get CoinsController" + dir)).output, "5\n");
}

TEST(CommandLine, ASceneThatCannotLoadExitsNonZeroWithTheReason) {
    TempDir data;
    TempDir assets;
    assets.write("scenes/Broken.json",
                 R"({"scene": "Broken", "objects": [{"id": "menu", "components": [{"type": "Constant", "volume": 3}]}]})");
    const std::string common = " --headless --frames 5 --data-dir " + quoted(data.path());

    CommandResult none = runCommand(vantrel("--scene NoSuchScene" + common));
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.output.find("NoSuchScene"), std::string::npos);

    CommandResult broken = runCommand(vantrel("--scene Broken --assets " + quoted(assets.path()) + common));
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_NE(broken.output.find("assets/scenes/Broken.json: object 'menu': component 'Constant': field 'volume': unknown field"),
              std::string::npos)
        << broken.output;
}
