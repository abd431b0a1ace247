#include "platform/services/SqliteStore.h"
#include "support/SceneTestContext.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corruptFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 &&
            e.path().filename().string().find("-wal") == std::string::npos)
            out.push_back(e.path());
    return out;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(SqliteStore, ValuesSurviveARestartOfTheProcess) {
    TempDir dir;
    {
        LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        store->save();
        EXPECT_TRUE(log.errors().empty()) << "a fresh store checkpoints cleanly";
        store->setInt("CoinsController", 1234);
        store->setInt("Negative", -2147483647 - 1);
        store->setString("Language", "العربية");
        store->setString("Empty", "");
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
    EXPECT_EQ(store->entries().size(), 5u);
}

TEST(SqliteStore, AnUnreadableFileIsMovedAsideNeverOverwrittenAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& db) { std::ofstream(db, std::ios::binary) << "this is not a database at all, just text"; }},
        {"truncated", [](const fs::path& db) {
             {
                 auto store = SqliteStore::open(db.parent_path());
                 for (int i = 0; i < 400; ++i) store->setString("key" + std::to_string(i), std::string(200, 'x'));
                 store->save();
             }
             fs::resize_file(db, fs::file_size(db) / 3);
         }},
        {"wrong schema", [](const fs::path& db) {
             sqlite3* raw = nullptr;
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
        const std::string badBytes = readAll(db);
        LogCapture log;
        auto store = SqliteStore::open(dir.path());
        ASSERT_TRUE(store);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("prefs.db.corrupt-"), std::string::npos) << log.errors()[0];
        const auto aside = corruptFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readAll(aside[0]) == badBytes) << "the bad file is kept byte for byte";
        EXPECT_EQ(store->movedAside(), aside[0]);
        store->setInt("CoinsController", 10);
        EXPECT_EQ(store->getInt("CoinsController"), 10);
        store.reset();
        EXPECT_EQ(SqliteStore::open(dir.path())->getInt("CoinsController"), 10);
        EXPECT_EQ(corruptFiles(dir.path()).size(), 1u);
    }
}

TEST(SqliteStore, AStoredValueOutsideThe32BitRangeReadsAsTheDefaultWithAnError) {
    TempDir dir;
    SqliteStore::open(dir.path());
    sqlite3* raw = nullptr;
    sqlite3_open((dir.path() / "prefs.db").c_str(), &raw);
    sqlite3_exec(raw, "INSERT INTO prefs (key, value) VALUES ('CoinsController', 99999999999);", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    auto store = SqliteStore::open(dir.path());
    LogCapture log;
    EXPECT_EQ(store->getInt("CoinsController", 1000), 1000);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("CoinsController"), std::string::npos);
}
