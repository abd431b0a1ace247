/*
 * Exercises the SQLite key-value store on real files in temporary folders: restarts, damaged or
 * newer files, refused writes and transactions cut short. Most tests open a store, change the file
 * or the process around it, then open it again to see what really reached the disk. Helpers reach
 * prefs.db through a separate SQLite connection or list what lies beside it. Closing one store
 * before reopening matters wherever a test claims to show a restart, and a second store on the
 * same folder stands for another process.
 */
#include "platform/services/SqliteStore.h"
#include "support/SceneTestContext.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace fs = std::filesystem;

namespace {

// Lists the databases set aside, by name prefix. A write-ahead log moved along with its database
// would share the prefix, so it is left out and one incident counts as one file.
std::vector<fs::path> corruptFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 &&
            e.path().filename().string().find("-wal") == std::string::npos)
            out.push_back(e.path());
    return out;
}

}  // namespace

TEST(SqliteStore, ValuesSurviveARestartOfTheProcess) {
    TempDir dir;
    {
        LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        store->save();
        EXPECT_TRUE(log.errors().empty()) << "a fresh store checkpoints cleanly";
        store->setInt("CoinsController", 1234);
        // The lowest 32-bit value, written as a subtraction because the literal 2147483648 does
        // not fit an int.
        store->setInt("Negative", -2147483647 - 1);
        store->setString("Language", "العربية");
        store->setString("Empty", "");
        // The value is built with its length of 3, since a plain literal would end at the NUL and
        // lose the "b".
        store->setString("With\0Nul", std::string("a\0b", 3));
        // Keys are data, never SQL.
        store->setInt("x'); DROP TABLE prefs; --", 7);
        // Whatever crashes now, every write above is already committed.
    }
    auto store = SqliteStore::open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->movedAside().empty());
    EXPECT_EQ(store->getInt("CoinsController"), 1234);
    EXPECT_EQ(store->getInt("Negative"), -2147483647 - 1);
    EXPECT_EQ(store->getString("Language"), "العربية");
    // An empty text is a stored value and must not be taken for an absent key.
    EXPECT_TRUE(store->hasKey("Empty"));
    EXPECT_EQ(store->getString("With\0Nul"), std::string("a\0b", 3));
    EXPECT_EQ(store->getInt("x'); DROP TABLE prefs; --"), 7);
    // Absent keys and values of the other kind read as the caller's default.
    EXPECT_EQ(store->getInt("Missing", 5), 5);
    EXPECT_EQ(store->getInt("Language", 9), 9);
    EXPECT_EQ(store->getString("CoinsController", "d"), "d");
    EXPECT_FALSE(store->hasKey("Missing"));
    store->deleteKey("CoinsController");
    EXPECT_FALSE(store->hasKey("CoinsController"));
    // Six keys were written and "CoinsController" was deleted again, which leaves five.
    EXPECT_EQ(store->entries().size(), 5u);
}

TEST(SqliteStore, AnUnreadableFileIsMovedAsideNeverOverwrittenAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        // Puts a bad prefs.db at the given path before the store under test is opened.
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"garbage",
         [](const fs::path& db) {
             std::ofstream(db, std::ios::binary) << "this is not a database at all, just text";
         }},
        {"truncated",
         [](const fs::path& db) {
             {
                 // The inner block closes the store before the file is cut. 400 values of 200
                 // characters make 80,000 bytes of text, so keeping a third is certain to lose
                 // pages the database still refers to.
                 auto store = SqliteStore::open(db.parent_path());
                 for (int i = 0; i < 400; ++i)
                     store->setString("key" + std::to_string(i), std::string(200, 'x'));
                 store->save();
             }
             fs::resize_file(db, fs::file_size(db) / 3);
         }},
        {"wrong schema",
         [](const fs::path& db) {
             sqlite3* raw = nullptr;
             // A sound SQLite file, but with a table the store does not know. It has to be treated
             // like a damaged one and not have a prefs table added to it.
             sqlite3_open(db.c_str(), &raw);
             sqlite3_exec(raw, "CREATE TABLE scores (name TEXT, points INTEGER);", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path db = dir.path() / "prefs.db";
        c.spoil(db);
        // Read before the store opens, as the open is what moves the file.
        const std::string badBytes = fileBytes(db);
        LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("prefs.db.corrupt-"), std::string::npos) << log.errors()[0];
        const auto aside = corruptFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(fileBytes(aside[0]) == badBytes) << "the bad file is kept byte for byte";
        EXPECT_EQ(store->movedAside(), aside[0]);
        store->setInt("CoinsController", 10);
        EXPECT_EQ(store->getInt("CoinsController"), 10);
        // Closes the fresh store so that the next line reads from disk. That second open must find
        // a good file, and the count of files set aside stays at one.
        store.reset();
        EXPECT_EQ(SqliteStore::open(dir.path())->getInt("CoinsController"), 10);
        EXPECT_EQ(corruptFiles(dir.path()).size(), 1u);
    }
}

TEST(SqliteStore, AStoredValueOutsideThe32BitRangeReadsAsTheDefaultWithAnError) {
    TempDir dir;
    // Opened and closed at once, just to create the prefs table that the raw insert needs.
    SqliteStore::open(dir.path());
    sqlite3* raw = nullptr;
    sqlite3_open((dir.path() / "prefs.db").c_str(), &raw);
    // 99999999999 is beyond the 32-bit limit of 2147483647. Cutting it to 32 bits would give
    // 1215752191, a believable balance, so the test asks for the default and an error instead.
    sqlite3_exec(raw, "INSERT INTO prefs (key, value) VALUES ('CoinsController', 99999999999);", nullptr,
                 nullptr, nullptr);
    sqlite3_close(raw);
    auto store = SqliteStore::open(dir.path());
    LogCapture log;
    EXPECT_EQ(store->getInt("CoinsController", 1000), 1000);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("CoinsController"), std::string::npos);
}

namespace {

// Runs SQL on the store file through a connection of its own (another program, a peer).
void onTheFile(const fs::path& dir, const char* sql) {
    sqlite3* raw = nullptr;
    // ASSERT leaves only this helper, not the calling test, and needs a function that returns
    // void.
    ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
}

// Every write to the table fails from now on, as on a full or failing disk.
constexpr const char* kRefuseWrites =
    "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
    "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk full'); END;";

// Names of whatever lies beside prefs.db, such as SQLite's log and shared-memory files or a copy
// set aside.
std::vector<std::string> sideFiles(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "prefs.db") out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(SqliteStore, AFailedWriteIsReportedOnceAKeyAndTheLaunchReadsOnWithoutSaving) {
    TempDir dir;
    auto store = SqliteStore::open(dir.path());
    store->setInt("CoinsController", 10);
    store->setString("Language", "English");
    EXPECT_FALSE(store->writesFailing());
    // Triggers are part of the database itself, so they also stop the connection that store
    // already has open.
    onTheFile(dir.path(), kRefuseWrites);

    LogCapture log;
    store->setInt("CoinsController", 20);
    EXPECT_TRUE(store->writesFailing());
    // The text raised by the trigger has to come through as the reason.
    EXPECT_NE(store->notSavingReason().find("disk full"), std::string::npos) << store->notSavingReason();
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"CoinsController\""), std::string::npos) << log.errors()[0];
    // The rest of the launch sees its own progress, and what the file held before.
    EXPECT_EQ(store->getInt("CoinsController"), 20);
    EXPECT_EQ(store->getString("Language"), "English");
    store->setInt("CoinsController", 30);
    store->setString("Language", "German");
    // The triggers refuse inserts and updates, not deletes. The deletion is reported all the same,
    // because this launch has stopped saving; with "CoinsController" and "Language" that makes
    // three lines, and the second coin write adds none.
    store->deleteKey("Missing");
    EXPECT_EQ(log.errors().size(), 3u) << "one line a key, not one a write";
    EXPECT_EQ(store->getInt("CoinsController"), 30);
    EXPECT_EQ(store->entries().size(), 2u);
    store->save();
    EXPECT_EQ(log.errors().size(), 3u);
    // The values 30 and "German" lived in this object alone and go with it. The triggers are
    // dropped next, so the reopened store works normally and shows the last values committed
    // before the failure.
    store.reset();

    onTheFile(dir.path(), "DROP TRIGGER refuseInsert; DROP TRIGGER refuseUpdate;");
    store = SqliteStore::open(dir.path());
    EXPECT_FALSE(store->writesFailing());
    EXPECT_EQ(store->getInt("CoinsController"), 10) << "nothing unsaved reached the file";
    EXPECT_EQ(store->getString("Language"), "English");
}

TEST(SqliteStore, AStoreFromANewerVersionIsLeftUntouchedAndThisLaunchSavesNothing) {
    struct Case {
        const char* what;
        const char* newer;  // what the newer version did to the file
        // With the same table the stored 7 can still be read. After the rename there is no prefs
        // table to read, so getInt falls back to its default of 0.
        int coinsRead;      // what this launch reads for "CoinsController"
    };
    const Case cases[] = {
        {"same table", "PRAGMA user_version = 2;", 7},
        {"new layout", "ALTER TABLE prefs RENAME TO prefs2; PRAGMA user_version = 2;", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The temporary store closes at the end of the statement, before the file is altered and
        // its bytes are taken.
        SqliteStore::open(dir.path())->setInt("CoinsController", 7);
        onTheFile(dir.path(), c.newer);
        const std::string bytes = fileBytes(dir.path() / "prefs.db");

        LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        // A newer file is no error: it is told in a single ordinary line, while writesFailing()
        // still says that nothing will be kept.
        EXPECT_TRUE(log.errors().empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("newer version"), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(store->writesFailing());
        EXPECT_EQ(store->getInt("CoinsController"), c.coinsRead);
        store->setInt("CoinsController", 9);
        EXPECT_EQ(store->getInt("CoinsController"), 9);
        store->save();
        // Closed before the comparison, so that anything written on closing would show up too.
        store.reset();

        EXPECT_TRUE(fileBytes(dir.path() / "prefs.db") == bytes) << "the newer file keeps every byte";
        EXPECT_EQ(sideFiles(dir.path()), std::vector<std::string>()) << "and nothing is left beside it";
    }
}

TEST(SqliteStore, ATransactionsWritesAndReceiptsReachTheFileTogetherOrNotAtAll) {
    TempDir dir;
    // Killed inside the transaction: none of its writes are there, the write before it is.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one. The parent opens the folder only after the child has ended.
    if (child == 0) {
        auto store = SqliteStore::open(dir.path());
        store->setInt("Before", 1);
        store->transaction([&] {
            store->setInt("CoinsController", 2500);
            store->addReceipt("T1");
            // Asking to save in the middle must not commit the first half; the kill two steps
            // later would otherwise leave coins and a receipt without their grant count.
            store->save();
            store->setInt("Grants.T1", 1);
            ::kill(::getpid(), SIGKILL);
        });
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died by the signal. Had it run past the kill, it would have exited
    // normally with 3 and this check would stop the test.
    ASSERT_TRUE(WIFSIGNALED(status));
    {
        auto store = SqliteStore::open(dir.path());
        EXPECT_EQ(store->getInt("Before"), 1);
        EXPECT_FALSE(store->hasKey("CoinsController"));
        EXPECT_FALSE(store->hasKey("Grants.T1"));
        EXPECT_FALSE(store->hasReceipt("T1"));
    }

    auto store = SqliteStore::open(dir.path());
    LogCapture log;
    const bool saved = store->transaction([&] {
        store->setInt("CoinsController", 2500);
        store->addReceipt("T1");
        store->save();  // waits for the commit
        // A transaction inside another joins it: its write shows up to others only with the outer
        // commit.
        store->transaction([&] { store->setInt("Grants.T1", 1); });
        // Another process sees nothing of it before the commit.
        auto peer = SqliteStore::open(dir.path());
        EXPECT_FALSE(peer->hasKey("CoinsController"));
        EXPECT_FALSE(peer->hasReceipt("T1"));
    });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(log.errors().empty()) << log.errors()[0];
    {
        auto peer = SqliteStore::open(dir.path());
        EXPECT_EQ(peer->getInt("CoinsController"), 2500);
        EXPECT_EQ(peer->getInt("Grants.T1"), 1);
        EXPECT_TRUE(peer->hasReceipt("T1"));
        // "Before", "CoinsController" and "Grants.T1" make three; the receipt "T1" is kept apart
        // from them.
        EXPECT_EQ(peer->entries().size(), 3u) << "receipts are not keys";
    }
    store->removeReceipt("T1");
    // Read through a new store while the first is still open, so the removal must already be in
    // the file without a save().
    EXPECT_FALSE(SqliteStore::open(dir.path())->hasReceipt("T1"));
    store->addReceipt("T2");
    store->deleteAll();
    EXPECT_FALSE(SqliteStore::open(dir.path())->hasReceipt("T2")) << "wiping the data wipes its receipts";
}

TEST(SqliteStore, ATransactionInAStoreThatSavesNothingRunsAndSaysSo) {
    TempDir dir;
    // Written while the file still has a version the store knows, so there is a receipt to find
    // once the version is raised.
    SqliteStore::open(dir.path())->addReceipt("T1");
    sqlite3* raw = nullptr;
    sqlite3_open((dir.path() / "prefs.db").c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA user_version=9;", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto store = SqliteStore::open(dir.path());
    ASSERT_TRUE(store->writesFailing());
    EXPECT_TRUE(store->hasReceipt("T1")) << "receipts are read from a newer file too";
    bool ran = false;
    // False tells the caller that nothing was made durable, not that the work was skipped: the
    // function still runs, and its writes can be read until the store closes.
    EXPECT_FALSE(store->transaction([&] {
        ran = true;
        store->setInt("CoinsController", 5);
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(store->getInt("CoinsController"), 5) << "read back within the launch";
}
