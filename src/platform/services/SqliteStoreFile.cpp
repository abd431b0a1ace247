#include "platform/services/SqliteStoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace sqlite_store {
namespace {

// How long opening waits for a peer (another game, `vantrel prefs`) that keeps the file locked.
constexpr std::chrono::seconds kOpenPatience{10};
// Pause between two attempts to open a locked file, milliseconds (a random pick, so peers fall apart).
constexpr int kRetryPauseMinMs = 2;
constexpr int kRetryPauseMaxMs = 25;
// How long one statement waits for another process's lock before it gives up, milliseconds.
constexpr int kBusyWaitMs = 2000;

// The first cell of the first row of a query (PRAGMA answers), and SQLite's result.
struct Answer {
    int rc = SQLITE_OK;
    std::string text;
    int number() const { return text.empty() ? 0 : std::atoi(text.c_str()); }
};

Answer query(sqlite3* db, const char* sql) {
    Answer a;
    sqlite3_stmt* s = nullptr;
    a.rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (a.rc == SQLITE_OK) {
        a.rc = sqlite3_step(s);
        if (a.rc == SQLITE_ROW) {
            if (const unsigned char* text = sqlite3_column_text(s, 0))
                a.text = reinterpret_cast<const char*>(text);
            a.rc = SQLITE_OK;
        } else if (a.rc == SQLITE_DONE) {
            a.rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    return a;
}

// Held on the data folder by every process that opens the store: shared while an attempt looks at
// the file (and makes a fresh store), exclusive while a bad file is moved aside. So no attempt judges
// a file that is half moved, and no file is moved from under an attempt that is making it our store.
// Where the folder cannot be locked, the store opens without it.
class FolderLock {
public:
    FolderLock(const fs::path& file, int operation) {
        const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (::flock(fd_, operation) != 0) {
            if (errno == EINTR) continue;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

FileState stateOf(int rc) {
    // The file was renamed under this connection: the path may name a fresh store by now.
    if (rc == SQLITE_READONLY_DBMOVED) return FileState::Busy;
    if (isBusy(rc)) return FileState::Busy;
    if (isReadOnly(rc)) return FileState::ReadOnly;
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return FileState::NotOurs;
    return FileState::Failed;
}

// Closes `db` and says what an error answer means for the file.
OpenAttempt failed(sqlite3* db, int rc, const std::string& what) {
    OpenAttempt a;
    a.state = stateOf(rc);
    a.why = what + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
    sqlite3_close(db);
    return a;
}

OpenAttempt found(sqlite3* db, FileState state, std::string why) {
    sqlite3_close(db);
    return {nullptr, state, std::move(why)};
}

// Whether a write could reach the file: its folder takes new files (the journal) and the file itself
// (when there is one) can be written. Root passes this everywhere but on a read-only mount.
bool writable(const fs::path& path) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0) return false;
    std::error_code ec;
    return !fs::exists(path, ec) || ::access(path.c_str(), W_OK) == 0;
}

// Makes an empty file our store, in one transaction: a peer that got there first wins and this
// attempt asks to be retried, so that it sees the peer's finished store.
OpenAttempt create(sqlite3* db, const FileFormat& format) {
    if (int rc = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failed(db, rc, "cannot start making the store");
    const Answer tables = query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table';");
    if (tables.rc != SQLITE_OK || tables.number() != 0) {
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        if (tables.rc != SQLITE_OK) return failed(db, tables.rc, "cannot read the store");
        return found(db, FileState::Busy, "another process made the store just now");
    }
    const std::string sql = std::string(format.createSql) +
                            "PRAGMA application_id=" + std::to_string(format.applicationId) +
                            ";PRAGMA user_version=" + std::to_string(format.version) + ";COMMIT;";
    if (int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        OpenAttempt a = {nullptr, stateOf(rc),
                         std::string("cannot create the table (") + sqlite3_errmsg(db) + ")"};
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return a;
    }
    return {db, FileState::Ready, {}};
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A path as an SQLite file URI, so that query options can follow it.
std::string fileUri(const fs::path& path, const char* options) {
    std::string out = "file:";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '.' || c == '-' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out + "?" + options;
}

sqlite3* openUri(const std::string& uri, int& rc, std::string& why) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyWaitMs);
        rc = query(db, "SELECT count(*) FROM sqlite_schema;").rc;
    }
    if (rc == SQLITE_OK) return db;
    why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return nullptr;
}

void pauseBeforeRetry() {
    static std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> pick(kRetryPauseMinMs, kRetryPauseMaxMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(pick(random)));
}

}  // namespace

FileId fileIdOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool isBusy(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isReadOnly(int resultCode) {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_PERM;
}

namespace {

// One attempt; `seen` is set to the file SQLite opened, as soon as it has.
OpenAttempt examine(const fs::path& path, const FileFormat& format, FileId& seen) {
    if (!writable(path)) return {nullptr, FileState::ReadOnly, "the data folder is read-only"};
    std::error_code ec;
    const bool existed = fs::exists(path, ec) && fs::file_size(path, ec) > 0;
    sqlite3* db = nullptr;
    if (int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK)
        return failed(db, rc, "cannot open");
    seen = fileIdOf(path);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    if (sqlite3_db_readonly(db, "main") == 1)
        return found(db, FileState::ReadOnly, "the saved-data file is read-only");

    // (An integrity check of a brand-new file would also leave later checkpoints refused.)
    if (existed) {
        const Answer check = query(db, "PRAGMA quick_check;");
        if (check.rc != SQLITE_OK) return failed(db, check.rc, "cannot be read");
        if (check.text != "ok") return found(db, FileState::NotOurs, "damaged (" + check.text + ")");
    }
    const Answer id = query(db, "PRAGMA application_id;");
    const Answer version = query(db, "PRAGMA user_version;");
    const Answer tables = query(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table';");
    const Answer columns = query(db, format.columnsQuery);
    for (const Answer* a : {&id, &version, &tables, &columns})
        if (a->rc != SQLITE_OK) return failed(db, a->rc, "cannot be read");

    // Ours by the header's mark, or (for a file whose mark was never written) by its table. Later
    // versions may add tables of their own beside it.
    const bool marked = id.number() == format.applicationId;
    const bool hasTable = columns.number() == format.columnCount;
    if (id.number() != 0 && !marked)
        return found(db, FileState::NotOurs, "another program's database (application id " + id.text + ")");
    if (!marked && !hasTable && tables.number() != 0)
        return found(db, FileState::NotOurs, "not a store of this game (unexpected tables)");
    if (version.number() > format.version && !marked && !hasTable)
        return found(db, FileState::NotOurs, "not a store of this game (format " + version.text + ")");
    if (version.number() > format.version)
        return found(db, FileState::Newer,
                     "was written by a newer version of the game (format " + version.text +
                         "; this build knows " + std::to_string(format.version) + ")");
    if (!hasTable) {
        if (!marked) {
            OpenAttempt made = create(db, format);
            if (made.state != FileState::Ready) return made;
        } else if (int rc = sqlite3_exec(db, format.createSql, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            return failed(db, rc, "cannot create the table");
        }
    }
    // Only now that the file is known to be ours does anything write to it.
    const Answer mode = query(db, "PRAGMA journal_mode=WAL;");
    if (mode.rc != SQLITE_OK) return failed(db, mode.rc, "cannot switch to write-ahead logging");
    if (mode.text != "wal")
        return found(db, FileState::Failed,
                     "cannot switch to write-ahead logging (it stays " + mode.text + ")");
    if (int rc = sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return failed(db, rc, "cannot ask for full sync");
    return {db, FileState::Ready, {}};
}

}  // namespace

OpenAttempt attemptOpen(const fs::path& path, const FileFormat& format) {
    const FolderLock looking(path, LOCK_SH);
    FileId seen;
    OpenAttempt a = examine(path, format, seen);
    a.file = seen;
    return a;
}

sqlite3* openForReading(const fs::path& path, std::string& why) {
    int rc = SQLITE_OK;
    // Reading leaves the folder as it was. With no log beside it the file holds every value and is
    // read as it is, without locks or side files; with one (a peer has it open, or left it), SQLite's
    // read-only mode reads through the log that is already there.
    std::error_code ec;
    if (fs::exists(path.string() + "-wal", ec)) {
        if (sqlite3* db = openUri(fileUri(path, "mode=ro"), rc, why)) return db;
        // In a folder that takes no new files even that fails (the shared index cannot be made), and
        // nothing can write the file there either.
        if (!isReadOnly(rc) && (rc & 0xff) != SQLITE_CANTOPEN) return nullptr;
    }
    sqlite3* db = openUri(fileUri(path, "immutable=1"), rc, why);
    if (db) why.clear();
    return db;
}

MoveAside moveAside(const fs::path& path, const FileId& file) {
    const FolderLock moving(path, LOCK_EX);
    if (file == FileId{} || fileIdOf(path) != file) return {MoveAside::Outcome::Replaced, {}};
    const std::string stamp = utcStamp();
    fs::path target = path.string() + ".corrupt-" + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(target, ec); ++n)
        target = path.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
    // The journal first: while the bad file still holds the path no fresh store (nor its journal) can
    // be there, so what is renamed is the bad file's own.
    const char* const sides[] = {"-wal", "-shm"};
    std::vector<const char*> movedSides;
    for (const char* suffix : sides) {
        const fs::path side = path.string() + suffix;
        if (!fs::exists(side, ec)) continue;
        fs::rename(side, target.string() + suffix, ec);
        if (!ec) movedSides.push_back(suffix);
    }
    fs::rename(path, target, ec);
    if (!ec) return {MoveAside::Outcome::Moved, target};
    // Left as it was found, journal and all.
    for (const char* suffix : movedSides) fs::rename(target.string() + suffix, path.string() + suffix, ec);
    return {MoveAside::Outcome::Failed, {}};
}

Opened openFile(const fs::path& path, const FileFormat& format) {
    const auto giveUp = std::chrono::steady_clock::now() + kOpenPatience;
    fs::path aside;
    for (;;) {
        OpenAttempt attempt = attemptOpen(path, format);
        switch (attempt.state) {
            case FileState::Ready:
                return {attempt.db, FileState::Ready, {}, aside};
            case FileState::Busy:
                if (std::chrono::steady_clock::now() < giveUp) {
                    pauseBeforeRetry();
                    continue;
                }
                return {nullptr, FileState::Busy, attempt.why, aside};
            case FileState::Newer:
            case FileState::ReadOnly:
                return {nullptr, attempt.state, attempt.why, aside};
            case FileState::NotOurs: {
                if (!aside.empty()) {
                    // The fresh file that took its place is unreadable too: leave things be.
                    Log::error("cannot open the {} {}: {}", format.noun, path.string(), attempt.why);
                    return {nullptr, FileState::Failed, attempt.why, aside};
                }
                const MoveAside moved = moveAside(path, attempt.file);
                if (moved.outcome == MoveAside::Outcome::Replaced) {
                    // A peer moved it and may have made a fresh file meanwhile: look at that one.
                    if (std::chrono::steady_clock::now() < giveUp) continue;
                    Log::error("{} {} keeps changing while it is opened ({}); it is left untouched",
                               format.noun, path.string(), attempt.why);
                    return {nullptr, FileState::Failed, attempt.why, aside};
                }
                if (moved.outcome == MoveAside::Outcome::Failed) {
                    Log::error("{} {} is unreadable ({}) and cannot be moved aside; it is left untouched",
                               format.noun, path.string(), attempt.why);
                    return {nullptr, FileState::Failed, attempt.why, aside};
                }
                aside = moved.to;
                Log::error("{} {} is unreadable ({}); kept as {} and starting with {}", format.noun,
                           path.string(), attempt.why, aside.filename().string(), format.fresh);
                continue;
            }
            case FileState::Failed:
                Log::error("cannot open the {} {}: {}", format.noun, path.string(), attempt.why);
                return {nullptr, FileState::Failed, attempt.why, aside};
        }
    }
}

}  // namespace sqlite_store
