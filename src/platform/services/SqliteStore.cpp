/*
 * Keeps values and receipts in an SQLite file and can switch, for the rest of the launch, to a
 * copy in memory. The switch is unsaved_: while it is null, calls go to the prepared statements,
 * and once it is set they go to the MemoryStore. It is set at opening when the file cannot be
 * written or cannot keep receipts, and later by stopSaving() when a write, a wipe or a commit
 * fails. A failed write therefore still takes effect for this launch, and reportUnsaved() logs it.
 * Failed reads do not cause the switch.
 */
#include "platform/services/SqliteStore.h"

#include "platform/core/Log.h"
#include "platform/services/MemoryStore.h"
#include "platform/services/SqliteStoreFile.h"

#include <sqlite3.h>

#include <limits>

namespace fs = std::filesystem;
using namespace sqlite_store;

namespace {

// The value column has no declared type, so SQLite keeps an integer as an integer and a text as
// text; the readers rely on this when they ask typeof(value). The check counts only the two
// columns of prefs, so a file without the receipts table still passes it.
const FileFormat kFormat = {
    0x56544C31,  // "VTL1"
    1,
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS receipts (id TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID;",
    "SELECT count(*) FROM pragma_table_info('prefs') WHERE name IN ('key', 'value');",
    2,
    "saved data",
    "fresh saved data",
};

// readEntry() reads these columns by position, so their order is fixed: 0 key, 1 value, 2 type.
const char* kSelectAll = "SELECT key, value, typeof(value) FROM prefs ORDER BY key;";

// SQLite integers have up to 64 bits: 2147483647 still fits an int, 2147483648 does not.
bool inIntRange(sqlite3_int64 v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// Takes the length from SQLite instead of looking for a terminator, so a zero byte inside a text
// does not cut it short. SQLite gives a null pointer for a value of no bytes, which becomes an
// empty string.
std::string columnBytes(sqlite3_stmt* s, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                 : std::string();
}

// Anything that is not an integer, a real number for instance, comes out as a String entry holding
// its bytes.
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

// A store written before receipts were kept has no table for them: it is added when the file opens.
const char* kCreateReceipts =
    "CREATE TABLE IF NOT EXISTS receipts (id TEXT PRIMARY KEY NOT NULL) WITHOUT ROWID;";

void copyReceipts(sqlite3* db, MemoryStore& into) {
    sqlite3_stmt* s = nullptr;
    // When the statement cannot be prepared, as with an older file that has no such table, no
    // receipts are added and the values are still copied.
    if (sqlite3_prepare_v2(db, "SELECT id FROM receipts;", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) into.addReceipt(columnBytes(s, 0));
    sqlite3_finalize(s);
}

// Copies every value and receipt the file holds; false when its table of values cannot be read.
bool copyInto(sqlite3* db, MemoryStore& into) {
    copyReceipts(db, into);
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
    // SQLITE_DONE means the last row was reached; another code means the reading stopped early,
    // and what was copied until then stays in `into`.
    return rc == SQLITE_DONE;
}

}  // namespace

// The statements are prepared once and reused for the store's lifetime. Those never prepared stay
// null, which sqlite3_finalize accepts, so the destructor also suits a store without a file.
struct SqliteStore::Statements {
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* hasReceipt = nullptr;
    sqlite3_stmt* addReceipt = nullptr;
    sqlite3_stmt* removeReceipt = nullptr;
    ~Statements() {
        for (sqlite3_stmt* s : {get, put, has, remove, list, hasReceipt, addReceipt, removeReceipt})
            sqlite3_finalize(s);
    }
};

// A file that is busy, newer or read-only still gives a usable store, one that works in memory.
// Null is returned only for the remaining states, so the caller has to handle it.
std::unique_ptr<SqliteStore> SqliteStore::open(const fs::path& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    const fs::path path = dataDir / kFileName;
    Opened opened = openFile(path, kFormat);
    switch (opened.state) {
        case FileState::Ready: {
            auto store = std::unique_ptr<SqliteStore>(new SqliteStore(opened.db, path));
            store->movedAside_ = opened.movedAside;
            return store;
        }
        case FileState::Busy:
            return unsaved(path, "another program keeps the saved data locked",
                           "stays locked by another program (" + opened.why + ")", Log::Level::Error);
        case FileState::Newer:
            return unsaved(path, "the saved data is from a newer version of the game", opened.why,
                           Log::Level::Info);
        case FileState::ReadOnly: {
            // Avoids saying "read-only" twice. A why of "attempt to write a readonly database"
            // lacks the hyphenated word, so it becomes "the saved data is read-only (attempt to
            // write a readonly database)".
            std::string reason = opened.why.find("read-only") != std::string::npos
                                     ? opened.why
                                     : "the saved data is read-only (" + opened.why + ")";
            // Has to be built before `reason` is moved away in the next statement.
            const std::string found = "cannot be written: " + reason;
            return unsaved(path, std::move(reason), found, Log::Level::Info);
        }
        default:
            return nullptr;
    }
}

// Makes a store with no connection of its own: the file is opened just long enough to copy its
// content into memory. `found` follows the path in the log line, so it reads on from there, as in
// "stays locked by another program".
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
        // The error text belongs to this connection, so it is copied into `why` before the close
        // below.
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
    // A store made by unsaved() has no connection; its statements stay null, and unsaved() sets
    // the memory store right after.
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
    if (sqlite3_exec(db_, kCreateReceipts, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Without them a purchase could be granted twice: this launch keeps its data in memory.
        const std::string why = std::string("cannot keep receipts (") + sqlite3_errmsg(db_) + ")";
        Log::error("saved data {}: {}; this launch saves nothing", path_.string(), why);
        stopSaving(why);
        return;
    }
    // These come after the CREATE above, because SQLite cannot prepare a statement on a table that
    // does not exist.
    sqlite3_prepare_v2(db_, "SELECT 1 FROM receipts WHERE id = ?1;", -1, &statements_->hasReceipt, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO receipts (id) VALUES (?1);", -1, &statements_->addReceipt,
                       nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM receipts WHERE id = ?1;", -1, &statements_->removeReceipt, nullptr);
}

SqliteStore::~SqliteStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones, and as a member they would otherwise outlive this body.
    statements_.reset();
    sqlite3_close(db_);
}

void SqliteStore::reportFailure(const char* what, const std::string& key) {
    Log::error("saved data: {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db_));
}

void SqliteStore::reportUnsaved(const std::string& key) {
    // insert() reports whether the key is new, so a key written every frame gives one line and not
    // a flood.
    if (reportedKeys_.insert(key).second) Log::error("saved data: \"{}\" was not saved: {}", key, notSaving_);
}

void SqliteStore::stopSaving(std::string reason) {
    // What the file held so far, so that the rest of the launch reads on from there.
    unsaved_ = std::make_unique<MemoryStore>();
    // Reads through the same connection, so writes of a transaction still open are copied too.
    // That is why transaction() calls this before it rolls back.
    copyInto(db_, *unsaved_);
    notSaving_ = std::move(reason);
}

// Runs a bound statement and readies it for the next use. When it returns false, stopSaving() has
// already set unsaved_; the callers count on that and repeat the change there without another
// check.
bool SqliteStore::write(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // Copied at once, because the text belongs to SQLite and later calls on the connection may
    // replace it.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE) return true;
    stopSaving(isReadOnly(rc) ? "the saved data became read-only (" + message + ")" : message);
    return false;
}

// Gives the default for a missing key, for a value that is not an integer and for one outside the
// int range. A stored text "5" is not converted, so it also gives the default.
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
    // A statement left on a row would keep its read open, which can hold up the checkpoint in
    // save(), so it is reset on every path.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return out;
}

// Mirror of getInt(): only a value stored as text counts, so a key set by setInt() gives the
// default here.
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

// The upsert replaces value and type together, so setting an int over a string turns the key into
// an int.
void SqliteStore::setInt(const std::string& key, int value) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->put;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, value);
        if (write(s)) return;
    }
    // Reached when the store was already in memory or when write() has just switched it; unsaved_
    // is set in both cases.
    unsaved_->setInt(key, value);
    reportUnsaved(key);
}

void SqliteStore::setString(const std::string& key, const std::string& value) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->put;
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        // Bound with its length, so zero bytes are kept. An empty string is stored as empty text
        // and not as NULL, which the column would reject, since data() is not null.
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        if (write(s)) return;
    }
    unsaved_->setString(key, value);
    reportUnsaved(key);
}

// Looks at the key alone, so it can be true where getInt() or getString() gives the default
// because the value has another type.
bool SqliteStore::hasKey(const std::string& key) {
    if (unsaved_) return unsaved_->hasKey(key);
    sqlite3_stmt* s = statements_->has;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return found;
}

// Deleting a key that is not there also ends in SQLITE_DONE and counts as success.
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
        // A savepoint, so that both tables go together inside a transaction as well as outside one.
        const int rc =
            sqlite3_exec(db_, "SAVEPOINT wipe; DELETE FROM prefs; DELETE FROM receipts; RELEASE wipe;",
                         nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        const std::string message = sqlite3_errmsg(db_);
        // ROLLBACK TO undoes the deletes but leaves the savepoint in place, so RELEASE has to
        // follow. The message was copied first because these calls replace it.
        sqlite3_exec(db_, "ROLLBACK TO wipe; RELEASE wipe;", nullptr, nullptr, nullptr);
        stopSaving(isReadOnly(rc) ? "the saved data became read-only" : message);
    }
    // After a failed wipe, stopSaving() has copied the old content back in, so the wipe is
    // repeated on the copy.
    unsaved_->deleteAll();
    reportUnsaved("every key");
}

void SqliteStore::save() {
    if (unsaved_) return;
    // SQLite cannot checkpoint while this connection has a write transaction open, so the request
    // is noted and transaction() carries it out after the commit.
    if (inTransaction_) {
        saveAfterTransaction_ = true;
        return;
    }
    // Every write is already durable; a checkpoint that a reader holds up just happens later.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && !isBusy(rc)) reportFailure("saving", "the store");
}

// Lists in key order. Integers are passed on without the range check of getInt(), and after an
// error the entries read so far are returned.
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

bool SqliteStore::transaction(const std::function<void()>& body) {
    // A nested call joins the outer transaction. Its true only says that the store has not
    // switched to memory so far, since the outer commit is still to come; in memory the body runs
    // and the result is false.
    if (unsaved_ || inTransaction_) {
        body();
        return !unsaved_;
    }
    // IMMEDIATE takes the write lock at the start, so a conflict with another program shows before
    // the body runs. In that case the body is not run at all.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        reportFailure("starting a transaction for", "several keys");
        return false;
    }
    inTransaction_ = true;
    saveAfterTransaction_ = false;
    body();
    inTransaction_ = false;
    // Autocommit is off while a transaction is open. SQLite may roll back by itself after some
    // errors, such as a full disk, and then there is nothing left to commit.
    const bool stillOpen = sqlite3_get_autocommit(db_) == 0;
    if (!unsaved_ && stillOpen && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // inTransaction_ is already false here; otherwise save() would only postpone itself again.
        if (saveAfterTransaction_) save();
        return true;
    }
    if (!unsaved_) {
        // What the body wrote is still in view while the transaction is open: the launch reads on
        // from there, and the file keeps what it held before.
        stopSaving(stillOpen ? sqlite3_errmsg(db_) : "a transaction was cut short by an error");
    }
    // Also reached when a write inside the body failed. Say the body sets A and then B fails with
    // the transaction still open: write() copies A to memory, B is added there, and this rollback
    // returns the file to its state before A. The launch goes on with both.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}

// An error is logged and reads as no receipt.
bool SqliteStore::hasReceipt(const std::string& id) {
    if (unsaved_) return unsaved_->hasReceipt(id);
    sqlite3_stmt* s = statements_->hasReceipt;
    sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) reportFailure("reading the receipt", id);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_ROW;
}

// INSERT OR IGNORE makes adding the same id again a success that changes nothing.
void SqliteStore::addReceipt(const std::string& id) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->addReceipt;
        sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        if (write(s)) return;
    }
    unsaved_->addReceipt(id);
    reportUnsaved("receipt " + id);
}

void SqliteStore::removeReceipt(const std::string& id) {
    if (!unsaved_) {
        sqlite3_stmt* s = statements_->removeReceipt;
        sqlite3_bind_text(s, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
        if (write(s)) return;
    }
    unsaved_->removeReceipt(id);
    // The prefix keeps a receipt apart from a value key of the same text in the set of keys
    // already reported.
    reportUnsaved("receipt " + id);
}
