// The game binary and `vantrel prefs` against data folders a player really has: one that is
// read-only, one the game and the command share at once.
#include "platform/services/SqliteStore.h"
#include "support/RunCommand.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// POSIX leaves it to the program to declare environ; posix_spawn below hands it on so that the
// game gets the test's environment.
extern char** environ;

namespace {

std::string quoted(const fs::path& p) { return fmt::format("'{}'", p.string()); }

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Counts the stores set aside as damaged in the folder. The tests expect 0, since neither a
// read-only folder nor a shared one is damage.
int movedAside(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++n;
    return n;
}

// Makes a folder and its files read-only for the player while it lives. Root writes anywhere, so as
// root the commands run as the unprivileged "nobody" instead.
class ReadOnlyFolder {
public:
    // The folder keeps its execute bits because without them the files in it could not be opened
    // even for reading. The rights for others matter when the commands run as another user than
    // the owner. Only files present now are changed, so the store has to be filled beforehand.
    explicit ReadOnlyFolder(fs::path dir) : dir_(std::move(dir)) {
        for (const auto& e : fs::directory_iterator(dir_))
            fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    // Gives the owner write access back, to the folder first and then to its files. The error_code
    // overloads keep a failure from throwing out of the destructor.
    ~ReadOnlyFolder() {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& e : fs::directory_iterator(dir_, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    // setpriv changes the user and group and clears the extra groups before it starts the command,
    // so that none of root's rights remain. For any other user the command is returned unchanged.
    static std::string asPlayer(const std::string& command) {
        return geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " + command : command;
    }

private:
    fs::path dir_;
};

}  // namespace

TEST(SavedDataCommand, AReadOnlyFolderIsReadWhileEveryWriteFailsSayingReadOnly) {
    TempDir data;
    const std::string dir = " --data-dir " + quoted(data.path());
    ASSERT_EQ(runCommand(vantrel("prefs set-int c 3" + dir)).exitCode, 0);
    ASSERT_EQ(runCommand(vantrel("prefs set-string Language English" + dir)).exitCode, 0);
    // Declared after data and therefore destroyed before it: the folder is writable again by the
    // time TempDir removes it.
    ReadOnlyFolder readOnly(data.path());

    const CommandResult get = runCommand(ReadOnlyFolder::asPlayer(vantrel("prefs get c" + dir)));
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.output, "3\n") << "nothing but the value";
    const CommandResult list = runCommand(ReadOnlyFolder::asPlayer(vantrel("prefs list" + dir)));
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output, "Language\tstring\tEnglish\nc\tint\t3\n");

    const CommandResult set = runCommand(ReadOnlyFolder::asPlayer(vantrel("prefs set-int c 5" + dir)));
    EXPECT_EQ(set.exitCode, 1);
    // One newline means the whole failure is told in one line, which must name the key in quotes
    // and give the reason.
    EXPECT_EQ(countOf(set.output, "\n"), 1) << set.output;
    EXPECT_NE(set.output.find("\"c\""), std::string::npos) << set.output;
    EXPECT_NE(set.output.find("read-only"), std::string::npos) << set.output;
    EXPECT_EQ(runCommand(ReadOnlyFolder::asPlayer(vantrel("prefs get c" + dir))).output, "3\n");

    // The game still has to run to its end. It warns once that nothing is saved, however many
    // frames it runs, and does not take a store it cannot write for one it cannot read.
    const CommandResult game = runCommand(ReadOnlyFolder::asPlayer(vantrel("--headless --frames 30" + dir)));
    EXPECT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(countOf(game.output, "progress is not being saved"), 1) << game.output;
    EXPECT_EQ(countOf(game.output, "unreadable"), 0) << game.output;
    EXPECT_EQ(movedAside(data.path()), 0);
}

TEST(SavedDataCommand, TheGameAndThePrefsCommandUseOneDataFolderAtOnce) {
    TempDir data;
    TempDir out;
    const std::string dir = " --data-dir " + quoted(data.path());
    // The game's log goes to a folder of its own, so that the test adds nothing to the data folder
    // it is watching.
    const fs::path gameLog = out.path() / "game.txt";
    const std::string game =
        vantrel("--headless --scene RideTest --frames 300" + dir) + " > " + quoted(gameLog) + " 2>&1";
    // The shell is needed for the redirection into the log. posix_spawn returns as soon as the
    // game is started, so the commands below can run beside it.
    const char* argv[] = {"sh", "-c", game.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    // Writes one key after another for as long as the game runs.
    int written = 0, failed = 0, status = 0;
    // With WNOHANG, waitpid returns 0 while the game is still running. Once the game has ended,
    // the call collects it and fills in status, which is checked after the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        // Each key's value is its own number, k0 = 0, k1 = 1 and so on, so the check at the end
        // needs no list of what was written.
        if (runCommand(
                vantrel("prefs set-int k" + std::to_string(written) + " " + std::to_string(written) + dir))
                .exitCode != 0)
            ++failed;
        ++written;
    }
    std::ifstream logFile(gameLog);
    const std::string gameOutput((std::istreambuf_iterator<char>(logFile)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << gameOutput;
    EXPECT_EQ(countOf(gameOutput, "[error]"), 0) << gameOutput;
    EXPECT_EQ(countOf(gameOutput, "progress is not being saved"), 0) << gameOutput;
    // With fewer than two writes the game and the commands would hardly have overlapped, and the
    // checks around this one would show little.
    EXPECT_GE(written, 2) << "the game ran while the commands did";
    EXPECT_EQ(failed, 0);
    auto store = SqliteStore::open(data.path());
    ASSERT_TRUE(store);
    // The default of -1 matches no written value, so a write that was reported as done but lost is
    // caught here.
    for (int n = 0; n < written; ++n) EXPECT_EQ(store->getInt(fmt::format("k{}", n), -1), n);
    EXPECT_EQ(movedAside(data.path()), 0);
}

TEST(SavedDataCommand, WithoutASoundDeviceTheGameSaysSoInOneLineOfItsOwn) {
    struct Case {
        const char* drivers;  // OpenAL Soft's backends to try
        const char* says;     // in the one audio line
    };
    // On this kind of machine ALSA and OSS find no device; where one exists the line names it.
    const Case cases[] = {{"null", "silent"}, {"alsa", "audio:"}, {"oss", "audio:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drivers);
        TempDir data;
        // Options already set for the sanitizer are kept, with the leak check switched off after
        // them. The pointer is null when the variable is unset, and then an empty string stands in
        // for it.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const CommandResult run =
            runCommand("env -u ALSOFT_LOGLEVEL ALSOFT_DRIVERS=" + std::string(c.drivers) + " ASAN_OPTIONS='" +
                       std::string(asan ? asan : "") + ":detect_leaks=0' SDL_VIDEODRIVER=offscreen " +
                       vantrel("--frames 2 --width 320 --height 180 --data-dir " + quoted(data.path())));
        // A machine that cannot open the offscreen window can say nothing about sound. The skip
        // leaves the whole test, so the remaining drivers are not tried either.
        if (run.exitCode != 0 && run.output.find("cannot open a window") != std::string::npos)
            GTEST_SKIP() << "no offscreen window on this machine:\n" << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // The bracket before "audio:" ties the match to the start of a log message. For alsa and
        // oss this already covers the next check; for null the line must also say "silent".
        EXPECT_EQ(countOf(run.output, "] audio: "), 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // These are the prefixes of the sound libraries' own messages, none of which may reach the
        // player's terminal.
        for (const char* noise : {"ALSA lib", "AL lib", "[ALSOFT]"})
            EXPECT_EQ(countOf(run.output, noise), 0) << run.output;
    }
}
