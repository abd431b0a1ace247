#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

// Opening one of the game's SQLite files (prefs.db, the purchase ledger) and telling what the file is.
// Only platform sources include this.
namespace sqlite_store {

// What makes a file one of ours, and how a fresh one is made.
struct FileFormat {
    int applicationId;         // written into the file header, so that a reader can tell the file apart
    int version;               // PRAGMA user_version of this build's layout
    const char* createSql;     // makes the tables (IF NOT EXISTS), run in the transaction that marks the file
    const char* columnsQuery;  // counts the main table's expected columns
    int columnCount;           // what that count is in a file of ours
    const char* noun;          // how log lines name the file ("saved data")
    const char* fresh;         // how they name its fresh replacement ("fresh saved data")
};

// What one attempt to open the file found.
enum class FileState {
    Ready,     // ours (or new and now made ours), writable, in write-ahead-log mode
    Busy,      // another process holds a lock just now, or moved the file away meanwhile: try again
    NotOurs,   // not a database, damaged, or another program's tables: safe to move aside
    Newer,     // ours, from a newer version of the game: leave it be, read it if the layout allows
    ReadOnly,  // ours (or absent), but the file or its folder cannot be written
    Failed,    // anything else (an I/O error): leave it be
};

// Which file a path named when it was looked at (device and inode), so that a file a peer has replaced
// meanwhile is not mistaken for the one that was found wanting.
struct FileId {
    unsigned long long device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
};
FileId fileIdOf(const std::filesystem::path& path);

struct OpenAttempt {
    sqlite3* db = nullptr;  // set only when Ready; the caller closes it
    FileState state = FileState::Failed;
    std::string why;  // what was found, for the log, when not Ready
    FileId file;      // the file that was looked at
};

// One attempt to open (and, when new, create) the store read-write. No peer moves the file aside
// while an attempt looks at it.
OpenAttempt attemptOpen(const std::filesystem::path& path, const FileFormat& format);

// Opens an existing file for reading only, even where no journal can be made beside it; null when it
// cannot be read (`why` says why).
sqlite3* openForReading(const std::filesystem::path& path, std::string& why);

struct MoveAside {
    enum class Outcome {
        Moved,     // `to` names where it went
        Replaced,  // the path no longer names that file: a peer moved it (and may have made a fresh one)
        Failed,    // it is still there and cannot be renamed
    };
    Outcome outcome = Outcome::Failed;
    std::filesystem::path to;
};

// Renames `file`, found not to be our store, and its journal out of the way; never deletes it. Only
// while the path still names that very file, and never while a peer's attempt is looking at it, so
// that a fresh store a peer made in its place is never the one moved.
MoveAside moveAside(const std::filesystem::path& path, const FileId& file);

struct Opened {
    sqlite3* db = nullptr;  // set only when Ready; the caller closes it
    // Ready, or why not: Busy (still locked when patience ran out), Newer, ReadOnly, or Failed (logged
    // here: it cannot be opened, or is not ours and cannot be moved aside).
    FileState state = FileState::Failed;
    std::string why;                   // what was found, when not Ready
    std::filesystem::path movedAside;  // where a file that was not ours went
};

// Opens (and when absent makes) the file read-write, waiting out peers that hold it. A file that is
// not ours is moved aside as <name>.corrupt-<UTC timestamp>, with an error line, and a fresh one is
// made in its place; a file of ours that cannot be used is never touched.
Opened openFile(const std::filesystem::path& path, const FileFormat& format);

// SQLite's answer for a lock that another connection holds (worth waiting for).
bool isBusy(int resultCode);
// SQLite's answer for a file or folder that cannot be written.
bool isReadOnly(int resultCode);

}  // namespace sqlite_store
