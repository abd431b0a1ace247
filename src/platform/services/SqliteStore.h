#pragma once

#include "platform/services/KeyValueStore.h"

#include <filesystem>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The key-value store in an SQLite file (prefs.db). Every write is its own committed transaction in
// write-ahead-log mode with full sync, so a crash or power cut never loses a finished write.
class SqliteStore : public KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.db";

    // Opens dataDir/prefs.db. A file that is not a readable store is moved aside as
    // prefs.db.corrupt-<UTC timestamp> (with an error line) and a fresh store is made in its place.
    // Returns null only when no store can be made at all (the reason is logged).
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& dataDir);

    ~SqliteStore() override;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    void save() override;
    std::vector<Entry> entries() override;

    const std::filesystem::path& path() const { return path_; }
    // Where a bad file was moved at open (empty when none was).
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    SqliteStore(sqlite3* db, std::filesystem::path path);
    struct Statements;
    bool step(sqlite3_stmt* statement, const char* what, const std::string& key);
    void reportFailure(const char* what, const std::string& key);

    sqlite3* db_;
    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    std::unique_ptr<Statements> statements_;
};
