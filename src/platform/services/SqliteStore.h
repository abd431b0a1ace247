#pragma once

#include "platform/core/Log.h"
#include "platform/services/KeyValueStore.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

struct sqlite3;
struct sqlite3_stmt;
class MemoryStore;

// The key-value store in an SQLite file (prefs.db). Every write is its own committed transaction in
// write-ahead-log mode with full sync, so a crash or power cut never loses a finished write. Several
// processes may use one file at once (the game and `vantrel prefs`): each waits out the others' locks.
// Receipts live in a table of their own in the same file, so that a grant and its receipt can share
// one transaction.
class SqliteStore : public KeyValueStore {
public:
    static constexpr const char* kFileName = "prefs.db";

    // Opens dataDir/prefs.db, waiting out another process that holds it. A file that is not a store of
    // this game is moved aside as prefs.db.corrupt-<UTC timestamp> (with an error line) and a fresh
    // store is made in its place. A store from a newer version, or one in a read-only folder, is left
    // untouched: it is read, and this launch saves nothing (one line says why). Returns null only when
    // no store can be made at all (the reason is logged).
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
    std::string notSavingReason() const override { return notSaving_; }
    // One SQLite transaction (BEGIN IMMEDIATE ... COMMIT, fully synced): it waits out another process's
    // write like any write does, and a crash before its commit leaves none of its writes.
    bool transaction(const std::function<void()>& body) override;
    bool hasReceipt(const std::string& id) override;
    void addReceipt(const std::string& id) override;
    void removeReceipt(const std::string& id) override;

    const std::filesystem::path& path() const { return path_; }
    // Where a bad file was moved at open (empty when none was).
    const std::filesystem::path& movedAside() const { return movedAside_; }

private:
    SqliteStore(sqlite3* db, std::filesystem::path path);
    struct Statements;
    // A store that saves nothing this launch; it starts with what the file holds, when it can be read.
    // Logs one line: what was `found` and what follows from it.
    static std::unique_ptr<SqliteStore> unsaved(const std::filesystem::path& path, std::string reason,
                                                const std::string& found, Log::Level level);
    // Runs a write; false (and the store saves nothing from then on) when it did not reach the disk.
    bool write(sqlite3_stmt* statement);
    void stopSaving(std::string reason);
    void reportUnsaved(const std::string& key);
    void reportFailure(const char* what, const std::string& key);

    sqlite3* db_;
    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    std::unique_ptr<Statements> statements_;
    // Once saving has stopped, the launch's values live here, so the game still reads its own writes.
    std::unique_ptr<MemoryStore> unsaved_;
    std::string notSaving_;
    std::set<std::string> reportedKeys_;  // each key's lost write is logged once
    bool inTransaction_ = false;
    bool saveAfterTransaction_ = false;
};
