/*
 * Keeps payments as rows of one SQLite table, inserted with state 0 (paid) and moved to state 1
 * (finished) by finish(). Since the constructor is private, a ledger comes from open(), which
 * turns the state reported by openFile into either a ledger owning the connection or a text saying
 * why there is none. The methods that touch the table prepare, run and finalize their own
 * statement, so the destructor only has to close the connection.
 */
#include "platform/services/PurchaseLedger.h"

#include "platform/core/Log.h"
#include "platform/services/SqliteStoreFile.h"

#include <sqlite3.h>

#include <cstdio>
#include <random>

namespace fs = std::filesystem;
using namespace sqlite_store;

namespace {

// seq is an alias of SQLite's row id, filled in on insert, and gives the order transactions()
// lists by. The check query counts the four named columns, so its list and the 4 after it have to
// change together.
const FileFormat kFormat = {
    0x56545031,  // "VTP1"
    1,
    "CREATE TABLE IF NOT EXISTS transactions (seq INTEGER PRIMARY KEY, id TEXT UNIQUE NOT NULL, "
    "product TEXT NOT NULL, kind INTEGER NOT NULL, state INTEGER NOT NULL, "
    "paid_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')), finished_at TEXT);",
    "SELECT count(*) FROM pragma_table_info('transactions') WHERE name IN ('id', 'product', 'kind', "
    "'state');",
    4,
    "purchase ledger",
    "a fresh purchase ledger",
};

// 128 random bits: unique across ledgers too, since receipts in saved data are kept by it.
std::string newTransactionId() {
    static std::mt19937_64 random(std::random_device{}() ^
                                  (static_cast<std::uint64_t>(std::random_device{}()) << 32));
    char text[40];
    // "T" and two groups of 16 hex digits make 33 characters, 34 with the terminator, which fits
    // the buffer of 40.
    std::snprintf(text, sizeof text, "T%016llx%016llx", static_cast<unsigned long long>(random()),
                  static_cast<unsigned long long>(random()));
    return text;
}

std::string column(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Inverse of kindOf(); a number it does not know reads as Consumable.
ProductType typeOf(int kind) {
    switch (kind) {
        case 1:
            return ProductType::NonConsumable;
        case 2:
            return ProductType::Subscription;
        default:
            return ProductType::Consumable;
    }
}

// These numbers are stored in the file, so changing one would give existing rows another type.
int kindOf(ProductType type) {
    switch (type) {
        case ProductType::Consumable:
            return 0;
        case ProductType::NonConsumable:
            return 1;
        case ProductType::Subscription:
            return 2;
    }
    return 0;
}

}  // namespace

PurchaseLedger::Opened PurchaseLedger::open(const fs::path& file) {
    if (file.empty()) return {nullptr, "is not set (no data folder)", {}};
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Qualified because PurchaseLedger has an Opened of its own, which hides the namespace's one
    // inside this method.
    sqlite_store::Opened opened = openFile(file, kFormat);
    Opened out;
    out.movedAside = opened.movedAside;
    switch (opened.state) {
        case FileState::Ready:
            out.ledger = std::unique_ptr<PurchaseLedger>(new PurchaseLedger(opened.db, file));
            return out;
        case FileState::Busy:
            out.whyNot = "stays locked by another program (" + opened.why + ")";
            break;
        case FileState::Newer:
            out.whyNot = opened.why + "; it is left untouched";
            break;
        case FileState::ReadOnly:
            out.whyNot = "cannot be written (" + opened.why + ")";
            break;
        default:
            out.whyNot = "cannot be opened (" + opened.why + ")";
            break;
    }
    return out;
}

PurchaseLedger::~PurchaseLedger() { sqlite3_close(db_); }

std::string PurchaseLedger::recordPaid(const std::string& product, ProductType type) {
    const std::string id = newTransactionId();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "INSERT INTO transactions (id, product, kind, state) VALUES (?1, ?2, ?3, 0);", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, product.data(), static_cast<int>(product.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 3, kindOf(type));
        rc = sqlite3_step(s);
    }
    // Finalizing the null statement left by a failed prepare does nothing, and the connection
    // still has the error text for the log line below.
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return id;
    Log::error("purchase ledger {}: cannot record a payment for \"{}\": {}", path_.string(), product,
               sqlite3_errmsg(db_));
    return {};
}

// The state = 0 condition keeps the first finished_at when a transaction is finished twice. An
// update that matches no row still ends in SQLITE_DONE, so the second call returns true as well.
bool PurchaseLedger::finish(const std::string& id) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_,
                                "UPDATE transactions SET state = 1, finished_at = "
                                "strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = ?1 AND state = 0;",
                                -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(s);
    }
    sqlite3_finalize(s);
    if (rc == SQLITE_DONE) return true;
    Log::error("purchase ledger {}: cannot mark {} granted: {}", path_.string(), id, sqlite3_errmsg(db_));
    return false;
}

std::vector<PurchaseLedger::Transaction> PurchaseLedger::transactions() {
    std::vector<Transaction> out;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT id, product, kind, state FROM transactions ORDER BY seq;", -1,
                                &s, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        // Set back to OK so that the loop condition lets the next step run. The loop ends with
        // SQLITE_DONE after the last row or with an error code, and rows read before an error are
        // still returned.
        rc = SQLITE_OK;
        out.push_back({column(s, 0), column(s, 1), typeOf(sqlite3_column_int(s, 2)),
                       sqlite3_column_int(s, 3) == 1 ? State::Finished : State::Paid});
    }
    if (rc != SQLITE_DONE)
        Log::error("purchase ledger {}: cannot be read: {}", path_.string(), sqlite3_errmsg(db_));
    sqlite3_finalize(s);
    return out;
}
