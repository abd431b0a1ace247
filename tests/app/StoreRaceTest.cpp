#include "app/App.h"
#include "platform/services/SqliteStore.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The first processor this process may run on; every writer is pinned to it, so that the ten of
// them interleave inside SQLite's open path as they do on a small device (on many idle cores they
// rarely overlap at all).
int oneProcessor() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) return cpu;
    return 0;
}

// `vantrel prefs set-int KEY VALUE --data-dir DIR` in a child process: the command's own code, run
// after a fork rather than an exec so that fifty rounds take seconds, not minutes.
pid_t startWriter(const fs::path& dir, int n, int cpu) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    const std::string key = fmt::format("k{}", n), value = std::to_string(n), data = dir.string();
    const char* argv[] = {"vantrel",     "prefs",      "set-int",   key.c_str(),
                          value.c_str(), "--data-dir", data.c_str()};
    const int code = runApp(parseOptions(7, argv));
    _exit(code);
}

}  // namespace

// Ten `vantrel prefs set-int kN N` started at once on a new data folder, fifty times over: a peer that
// holds the file while it makes the store or switches its journal is waited out, never taken for a
// damaged file.
TEST(StoreRace, TenWritersAtOnceOnANewFolderNeitherFailNorLoseNorMoveAside) {
    constexpr int kWriters = 10;
    constexpr int kRounds = 50;
    const int cpu = oneProcessor();
    int failedCommands = 0, lostValues = 0, movedAside = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        std::vector<pid_t> writers;
        for (int n = 0; n < kWriters; ++n) writers.push_back(startWriter(dir.path(), n, cpu));
        for (pid_t pid : writers) {
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failedCommands;
        }
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++movedAside;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        for (int n = 0; n < kWriters; ++n)
            if (store->getInt(fmt::format("k{}", n), -1) != n) ++lostValues;
    }
    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(lostValues, 0);
    EXPECT_EQ(movedAside, 0);
}

// The same ten writers over a file that really is not a store: it is moved aside once, and every
// writer ends up in the one fresh store that replaces it (none moves a peer's fresh store aside).
TEST(StoreRace, TenWritersOverAnUnreadableFileMoveItAsideOnceAndAllWriteToOneFreshStore) {
    constexpr int kWriters = 10;
    constexpr int kRounds = 10;
    const int cpu = oneProcessor();
    int failedCommands = 0, lostValues = 0, roundsWithOneAside = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        dir.write("prefs.db", "this is not a database at all, just text that someone left here");
        std::vector<pid_t> writers;
        for (int n = 0; n < kWriters; ++n) writers.push_back(startWriter(dir.path(), n, cpu));
        for (pid_t pid : writers) {
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failedCommands;
        }
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                ++aside;
        }
        if (aside == 1) ++roundsWithOneAside;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        for (int n = 0; n < kWriters; ++n)
            if (store->getInt(fmt::format("k{}", n), -1) != n) ++lostValues;
    }
    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(lostValues, 0);
    EXPECT_EQ(roundsWithOneAside, kRounds);
}
