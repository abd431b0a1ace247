#include "platform/services/SqliteStore.h"

#include "platform/core/Log.h"
#include "platform/services/MemoryStore.h"
#include "platform/services/SqliteStoreFile.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace sqlite_store;

namespace {

// How long opening waits for a peer (another game, `vantrel prefs`) that keeps the file locked.
constexpr std::chrono::seconds kOpenPatience{10};
// Pause between two attempts to open a locked file, milliseconds (a random pick, so peers fall apart).
constexpr int kRetryPauseMinMs = 2;
constexpr int kRetryPauseMaxMs = 25;

const char* kSelectAll = "SELECT key, value, typeof(value) FROM prefs ORDER BY key;";

bool inIntRange(sqlite3_int64 v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

std::string columnBytes(sqlite3_stmt* s, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                 : std::string();
}

KeyValueStore::Entry readEntry(sqlite3_stmt* s) {
    KeyValueStore::Entry e;
    e.key = columnBytes(s, 0);
    if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 2))) == "integer") {
        e.kind = KeyValueStore::Kind::Int;
        e.intValue = sqlite3_column_int64(s, 1);
    } else {
        e.kind = KeyValueStore::Kind::String;
        e.stringValue = columnBytes(s, 1);
    }
    return e;
}

void logOutOfRange(const std::string& key, sqlite3_int64 value, int reading) {
    Log::error("saved data: \"{}\" holds {}, outside the 32-bit range; reading {}", key, value, reading);
}

// Copies every value the file holds; false when its table cannot be read.
bool copyInto(sqlite3* db, MemoryStore& into) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, kSelectAll, -1, &s, nullptr) != SQLITE_OK) return false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const KeyValueStore::Entry e = readEntry(s);
        if (e.kind == KeyValueStore::Kind::String)
            into.setString(e.key, e.stringValue);
        else if (inIntRange(e.intValue))
            into.setInt(e.key, static_cast<int>(e.intValue));
        else
            logOutOfRange(e.key, e.intValue, 0);
    }
    sqlite3_finalize(s);
    return rc == SQLITE_DONE;
}

void pauseBeforeRetry() {
    static std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> pick(kRetryPauseMinMs, kRetryPauseMaxMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(pick(random)));
}

}  // namespace

struct SqliteStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* list = nullptr;
    ~Statements() {
        for (sqlite3_stmt* s : {get, put, has, remove, list}) sqlite3_finalize(s);
    }
};

std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path path = dataDir / kFileName;
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    fs::path aside;
    for (;;) {
        OpenAttempt attempt = attemptOpen(path);
        switch (attempt.state) {
            case FileState::Ready: {
                auto store = std::unique_ptr<SqliteStore>(new SqliteStore(attempt.db, path));
                store->movedAside_ = aside;
                return store;
            }
            case FileState::Busy:
                if (std::chrono::steady_clock::now() < giveUp) {
                    pauseBeforeRetry();
                    continue;
                }
                return unsaved(path, "another program keeps the saved data locked",
                               "stays locked by another program (" + attempt.why + ")", Log::Level::Error);
            case FileState::Newer:
                return unsaved(path, "the saved data is from a newer version of the game", attempt.why,
                               Log::Level::Info);
            case FileState::ReadOnly: {
                std::string reason = attempt.why.find("read-only") != std::string::npos
                                         ? attempt.why
                                         : "the saved data is read-only (" + attempt.why + ")";
                const std::string found = "cannot be written: " + reason;
                return unsaved(path, std::move(reason), found, Log::Level::Info);
            }
            case FileState::NotOurs: {
                if (!aside.empty()) {
                    // The fresh store that took its place is unreadable too: leave things be.
                    Log::error("cannot open the saved-data store {}: {}", path.string(), attempt.why);
                    return nullptr;
                }
                const MoveAside moved = moveAside(path, attempt.file);
                if (moved.outcome == MoveAside::Outcome::Replaced) {
                    // A peer moved it and may have made a fresh store meanwhile: look at that one.
                    if (std::chrono::steady_clock::now() < giveUp) continue;
                    Log::error("saved data {} keeps changing while it is opened ({}); it is left untouched",
                               path.string(), attempt.why);
                    return nullptr;
                }
                if (moved.outcome == MoveAside::Outcome::Failed) {
                    Log::error(
                        "saved data {} is unreadable ({}) and cannot be moved aside; it is left untouched",
                        path.string(), attempt.why);
                    return nullptr;
                }
                aside = moved.to;
                Log::error("saved data {} is unreadable ({}); kept as {} and starting with fresh saved data",
                           path.string(), attempt.why, aside.filename().string());
                continue;
            }
            case FileState::Failed:
                Log::error("cannot open the saved-data store {}: {}", path.string(), attempt.why);
                return nullptr;
        }
    }
}

std::unique_ptr<SqliteStore> SqliteStore::unsaved(const fs::path& path, std::string reason,
                                                  const std::string& found, Log::Level level) {
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(nullptr, path));
    store->unsaved_ = std::make_unique<MemoryStore>();
    store->notSaving_ = std::move(reason);
    std::error_code ec;
    std::string readable = "there is no file yet, and this launch saves nothing";
    if (fs::exists(path, ec)) {
        readable = "it is read, left untouched, and this launch saves nothing";
        std::string why;
        sqlite3* db = openForReading(path, why);
        if (db && !copyInto(db, *store->unsaved_)) why = sqlite3_errmsg(db);
        if (!why.empty())
            readable = "it cannot be read either (" + why +
                       "); it is left untouched, and this launch starts "
                       "from the defaults and saves nothing";
        sqlite3_close(db);
    }
    const std::string line = "saved data " + path.string() + " " + found + "; " + readable;
    if (level == Log::Level::Error)
        Log::errorLine(line);
    else
        Log::infoLine(line);
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, fs::path path)
    : db_(db), path_(std::move(path)), statements_(std::make_unique<Statements>()) {
    if (!db_) return;
    // Keys and values are always bound as parameters, never spliced into the SQL.
    sqlite3_prepare_v2(db_, "SELECT value, typeof(value) FROM prefs WHERE key = ?1;", -1, &statements_->get,
                       nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                       -1, &statements_->put, nullptr);
    sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1;", -1, &statements_->has, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &statements_->remove, nullptr);
    sqlite3_prepare_v2(db_, kSelectAll, -1, &statements_->list, nullptr);
}

SqliteStore::~SqliteStore() {
    statements_.reset();
    sqlite3_close(db_);
}

void SqliteStore::reportFailure(const char* what, const std::string& key) {
    Log::error("saved data: {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db_));
}

void SqliteStore::reportUnsaved(const std::string& key) {
    if (reportedKeys_.insert(key).second) Log::error("saved data: \"{}\" was not saved: {}", key, notSaving_);
}

void SqliteStore::stopSaving(std::string reason) {
    // What the file held so far, so that the rest of the launch reads on from there.
    unsaved_ = std::make_unique<MemoryStore>();
    copyInto(db_, *unsaved_);
    notSaving_ = std::move(reason);
}

bool SqliteStore::write(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    stopSaving(isReadOnly(rc) ? "the saved data became read-only (" + message + ")" : message);
    return false;
}

int SqliteStore::getInt(const std::string& key, int defaultValue) {
    if (unsaved_) return unsaved_->getInt(key, defaultValue);
    sqlite3_stmt* s = statements_->get;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int out = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "integer") {
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (inIntRange(v))
            out = static_cast<int>(v);
        else
            logOutOfRange(key, v, defaultValue);
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportFailure("reading", key);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) {
    if (unsaved_) return unsaved_->getString(key, defaultValue);
    sqlite3_stmt* s = statements_->get;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::string out = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW &&
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "text") {
        out = columnBytes(s, 0);
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportFailure("reading", key);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

void SqliteStore::setInt(const std::string& key, int value) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->put;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, value);
        if (write(s)) return;
    }
    unsaved_->setInt(key, value);
    reportUnsaved(key);
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->put;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (write(s)) return;
    }
    unsaved_->setString(key, value);
    reportUnsaved(key);
}

bool SqliteStore::hasKey(const std::string& key) {
    if (unsaved_) return unsaved_->hasKey(key);
    sqlite3_stmt* s = statements_->has;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return found;
}

void SqliteStore::deleteKey(const std::string& key) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->remove;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (write(s)) return;
    }
    unsaved_->deleteKey(key);
    reportUnsaved(key);
}

void SqliteStore::deleteAll() {
    if (!unsaved_) {
        const int rc = sqlite3_exec(db_, "DELETE FROM prefs;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        stopSaving(isReadOnly(rc) ? "the saved data became read-only" : sqlite3_errmsg(db_));
    }
    unsaved_->deleteAll();
    reportUnsaved("every key");
}

void SqliteStore::save() {
    if (unsaved_) return;
    // Every write is already durable; a checkpoint that a reader holds up just happens later.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && !isBusy(rc)) reportFailure("saving", "the store");
}

std::vector<KeyValueStore::Entry> SqliteStore::entries() {
    if (unsaved_) return unsaved_->entries();
    std::vector<Entry> out;
    sqlite3_stmt* s = statements_->list;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) out.push_back(readEntry(s));
    if (rc != SQLITE_DONE) reportFailure("listing", "every key");
    sqlite3_reset(s);
    return out;
}
