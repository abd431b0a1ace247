#include "app/App.h"
#include "platform/services/SqliteStore.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWriters = 10;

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
// after a fork rather than an exec so that fifty rounds take seconds, not minutes. With a `startGate`
// the child waits until it closes.
pid_t startWriter(const fs::path& dir, int n, int cpu, const int* startGate) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    if (startGate) {
        close(startGate[1]);
        char byte = 0;
        while (read(startGate[0], &byte, 1) > 0) {
        }
    }
    const std::string key = fmt::format("k{}", n), value = std::to_string(n), data = dir.string();
    const char* argv[] = {"vantrel",     "prefs",      "set-int",   key.c_str(),
                          value.c_str(), "--data-dir", data.c_str()};
    const int code = runApp(parseOptions(7, argv));
    _exit(code);
}

enum class Start {
    AsForked,  // each begins as soon as it is forked: the first are often done before the last start
    Together,  // all ten wait at a gate that opens once the last is forked (a round takes twice as long)
};

// Runs the ten writers on `dir`; returns how many of them failed.
int runWriters(const fs::path& dir, int cpu, Start start) {
    int gate[2] = {-1, -1};
    if (start == Start::Together && pipe(gate) != 0) return kWriters;
    std::vector<pid_t> writers;
    for (int n = 0; n < kWriters; ++n)
        writers.push_back(startWriter(dir, n, cpu, start == Start::Together ? gate : nullptr));
    if (start == Start::Together) {
        close(gate[1]);  // opens the gate
        close(gate[0]);
    }
    int failed = 0;
    for (pid_t pid : writers) {
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed;
}

// How many of kN = N the store in `dir` lacks.
int lostValues(const fs::path& dir) {
    auto store = SqliteStore::open(dir);
    if (!store) return kWriters;
    int lost = 0;
    for (int n = 0; n < kWriters; ++n)
        if (store->getInt(fmt::format("k{}", n), -1) != n) ++lost;
    return lost;
}

// The writers' log, so that a failed round shows which step failed and with what error.
std::string writersLog(const fs::path& dir) {
    std::ifstream in(dir / "vantrel.log");
    return {std::istreambuf_iterator<char>(in), {}};
}

// Stores renamed `prefs.db.corrupt-…`, not counting their side files.
int filesMovedAside(const fs::path& dir) {
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            ++aside;
    }
    return aside;
}

}  // namespace

// Ten `vantrel prefs set-int kN N` started at once on a new data folder, fifty times over: a peer that
// holds the file while it makes the store or switches its journal is waited out, never taken for a
// damaged file.
TEST(StoreRace, TenWritersAtOnceOnANewFolderNeitherFailNorLoseNorMoveAside) {
    constexpr int kRounds = 50;
    const int cpu = oneProcessor();
    int failedCommands = 0, lost = 0, movedAside = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        const int failed = runWriters(dir.path(), cpu, Start::AsForked);
        const int aside = filesMovedAside(dir.path());
        const int lostNow = lostValues(dir.path());
        if (failed + lostNow + aside > 0)
            ADD_FAILURE() << "round " << round << ": " << failed << " failed, " << lostNow << " lost, "
                          << aside << " moved aside; the writers logged:\n"
                          << writersLog(dir.path());
        failedCommands += failed;
        lost += lostNow;
        movedAside += aside;
    }
    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(movedAside, 0);
}

// The same ten writers over a file that really is not a store: it is moved aside once, and every
// writer ends up in the one fresh store that replaces it (none moves a peer's fresh store aside, nor
// takes the fresh store's journal for the bad file's). They start together, so that several find the
// bad file at once and race to move it.
TEST(StoreRace, TenWritersOverAnUnreadableFileMoveItAsideOnceAndAllWriteToOneFreshStore) {
    constexpr int kRounds = 15;
    const int cpu = oneProcessor();
    int failedCommands = 0, lost = 0, roundsWithOneAside = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        dir.write("prefs.db", "this is not a database at all, just text that someone left here");
        const int failed = runWriters(dir.path(), cpu, Start::Together);
        const int aside = filesMovedAside(dir.path());
        const int lostNow = lostValues(dir.path());
        if (failed + lostNow > 0 || aside != 1)
            ADD_FAILURE() << "round " << round << ": " << failed << " failed, " << lostNow << " lost, "
                          << aside << " moved aside; the writers logged:\n"
                          << writersLog(dir.path());
        if (aside == 1) ++roundsWithOneAside;
        failedCommands += failed;
        lost += lostNow;
    }
    EXPECT_EQ(failedCommands, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(roundsWithOneAside, kRounds);
}
