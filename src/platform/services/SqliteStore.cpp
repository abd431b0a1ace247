#include "platform/services/SqliteStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <limits>

namespace fs = std::filesystem;

namespace {

// Written into the file header, so that `file prefs.db` and a reader can tell the store apart.
constexpr int kApplicationId = 0x56544C31;  // "VTL1"
constexpr int kSchemaVersion = 1;

const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Runs a query returning one text cell (PRAGMA answers); empty when it fails.
std::string queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(s, 0);
        if (text) out = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(s);
    return out;
}

int queryInt(sqlite3* db, const char* sql, int fallback) {
    const std::string text = queryText(db, sql);
    return text.empty() ? fallback : std::atoi(text.c_str());
}

// Opens the file and checks that it is a store of ours (or an empty new file); sets `why` when not.
sqlite3* openChecked(const fs::path& path, std::string& why) {
    std::error_code ec;
    const bool fresh = !fs::exists(path, ec) || fs::file_size(path, ec) == 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    // (An integrity check of a brand-new file would also leave later checkpoints refused.)
    if (const std::string check = fresh ? "ok" : queryText(db, "PRAGMA quick_check;"); check != "ok") {
        why = check.empty() ? std::string(sqlite3_errmsg(db)) : "damaged (" + check + ")";
        sqlite3_close(db);
        return nullptr;
    }
    const int tables = queryInt(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table';", -1);
    const int ours = queryInt(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs';", -1);
    if (tables < 0 || ours < 0) {
        why = std::string("unreadable (") + sqlite3_errmsg(db) + ")";
        sqlite3_close(db);
        return nullptr;
    }
    if (tables == 0) {
        const std::string create = std::string(kSchema) + "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                   ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
        if (!exec(db, create.c_str())) {
            why = std::string("cannot create the table (") + sqlite3_errmsg(db) + ")";
            sqlite3_close(db);
            return nullptr;
        }
    } else {
        const int columns = queryInt(
            db, "SELECT count(*) FROM pragma_table_info('prefs') WHERE name IN ('key', 'value');", 0);
        if (ours != 1 || columns != 2) {
            why = "not a store of this game (unexpected tables)";
            sqlite3_close(db);
            return nullptr;
        }
        if (queryInt(db, "PRAGMA user_version;", 0) > kSchemaVersion) {
            why = "written by a newer version of the game";
            sqlite3_close(db);
            return nullptr;
        }
    }
    // Only now that the file is known to be ours does anything write to it.
    if (queryText(db, "PRAGMA journal_mode=WAL;") != "wal") {
        why = std::string("cannot switch to write-ahead logging (") + sqlite3_errmsg(db) + ")";
        sqlite3_close(db);
        return nullptr;
    }
    exec(db, "PRAGMA synchronous=FULL;");
    return db;
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames the bad file (and its journal) out of the way; never deletes it.
fs::path moveAside(const fs::path& path) {
    const std::string stamp = utcStamp();
    fs::path target = path.string() + ".corrupt-" + stamp;
    for (int n = 1; fs::exists(target); ++n) target = path.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path side = path.string() + suffix;
        if (fs::exists(side)) fs::rename(side, target.string() + suffix, ec);
    }
    return target;
}

} // namespace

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
    std::string why;
    sqlite3* db = openChecked(path, why);
    fs::path aside;
    if (!db) {
        if (!fs::exists(path)) {
            Log::error("cannot create the saved-data store {}: {}", path.string(), why);
            return nullptr;
        }
        aside = moveAside(path);
        if (aside.empty()) {
            Log::error("saved data {} is unreadable ({}) and cannot be moved aside; it is left untouched", path.string(),
                       why);
            return nullptr;
        }
        Log::error("saved data {} is unreadable ({}); kept as {} and starting with fresh saved data", path.string(),
                   why, aside.filename().string());
        db = openChecked(path, why);
        if (!db) {
            Log::error("cannot create the saved-data store {}: {}", path.string(), why);
            return nullptr;
        }
    }
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(db, path));
    store->movedAside_ = aside;
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, fs::path path)
    : db_(db), path_(std::move(path)), statements_(std::make_unique<Statements>()) {
    // Keys and values are always bound as parameters, never spliced into the SQL.
    sqlite3_prepare_v2(db_, "SELECT value, typeof(value) FROM prefs WHERE key = ?1;", -1, &statements_->get, nullptr);
    sqlite3_prepare_v2(db_,
                       "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                       -1, &statements_->put, nullptr);
    sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1;", -1, &statements_->has, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1;", -1, &statements_->remove, nullptr);
    sqlite3_prepare_v2(db_, "SELECT key, value, typeof(value) FROM prefs ORDER BY key;", -1, &statements_->list,
                       nullptr);
}

SqliteStore::~SqliteStore() {
    statements_.reset();
    sqlite3_close(db_);
}

void SqliteStore::reportFailure(const char* what, const std::string& key) {
    Log::error("saved data: {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db_));
}

bool SqliteStore::step(sqlite3_stmt* statement, const char* what, const std::string& key) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    reportFailure(what, key);
    return false;
}

int SqliteStore::getInt(const std::string& key, int defaultValue) {
    sqlite3_stmt* s = statements_->get;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int out = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "integer") {
        const sqlite3_int64 v = sqlite3_column_int64(s, 0);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            Log::error("saved data: \"{}\" holds {}, outside the 32-bit range; reading {}", key, v, defaultValue);
        } else {
            out = static_cast<int>(v);
        }
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportFailure("reading", key);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

std::string SqliteStore::getString(const std::string& key, const std::string& defaultValue) {
    sqlite3_stmt* s = statements_->get;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::string out = defaultValue;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW && std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))) == "text") {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 0));
        out.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        reportFailure("reading", key);
    }
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

void SqliteStore::setInt(const std::string& key, int value) {
    sqlite3_stmt* s = statements_->put;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, value);
    step(s, "writing", key);
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    sqlite3_stmt* s = statements_->put;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    step(s, "writing", key);
}

bool SqliteStore::hasKey(const std::string& key) {
    sqlite3_stmt* s = statements_->has;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return found;
}

void SqliteStore::deleteKey(const std::string& key) {
    sqlite3_stmt* s = statements_->remove;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    step(s, "deleting", key);
}

void SqliteStore::deleteAll() {
    if (!exec(db_, "DELETE FROM prefs;")) reportFailure("deleting", "every key");
}

void SqliteStore::save() {
    if (!exec(db_, "PRAGMA wal_checkpoint(TRUNCATE);")) reportFailure("saving", "the store");
}

std::vector<KeyValueStore::Entry> SqliteStore::entries() {
    std::vector<Entry> out;
    sqlite3_stmt* s = statements_->list;
    while (sqlite3_step(s) == SQLITE_ROW) {
        Entry e;
        e.key.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)) ? static_cast<const char*>(sqlite3_column_blob(s, 0)) : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        if (type == "integer") {
            e.kind = Kind::Int;
            e.intValue = sqlite3_column_int64(s, 1);
        } else {
            e.kind = Kind::String;
            const auto* text = static_cast<const char*>(sqlite3_column_blob(s, 1));
            e.stringValue.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        }
        out.push_back(std::move(e));
    }
    sqlite3_reset(s);
    return out;
}
