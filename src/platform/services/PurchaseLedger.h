#pragma once

#include "platform/services/Purchasing.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

// The desktop store's own record of what the player's account bought (purchases.db): every payment the
// store took, and whether the game has confirmed it was given what was paid for. It stands for a phone
// store's servers, so it is kept apart from the saved data: a fresh data folder with the same ledger
// gets its non-consumables back. Every change is committed and fully synced before the call returns.
class PurchaseLedger {
public:
    static constexpr const char* kFileName = "purchases.db";

    enum class State {
        Paid,      // paid; the game has not yet confirmed the grant: delivered again at every start
        Finished,  // granted; a non-consumable stays owned
    };
    struct Transaction {
        std::string id;
        std::string product;
        ProductType type = ProductType::Consumable;
        State state = State::Paid;
    };

    struct Opened {
        std::unique_ptr<PurchaseLedger> ledger;  // null when it cannot be used this launch
        std::string whyNot;                      // then: why, for the log
        std::filesystem::path movedAside;        // a file that was not a ledger went here
    };
    // Opens the file, making it (and its folder) when absent. A file that is not a ledger is moved
    // aside as purchases.db.corrupt-<UTC timestamp> (with an error line) and a fresh ledger starts; a
    // ledger from a newer version, a read-only one or one another program keeps locked is left
    // untouched and not used.
    static Opened open(const std::filesystem::path& file);

    ~PurchaseLedger();
    PurchaseLedger(const PurchaseLedger&) = delete;
    PurchaseLedger& operator=(const PurchaseLedger&) = delete;

    // Records a payment for `product`; its new transaction id, or empty when it could not be recorded
    // (logged; nothing was paid then).
    std::string recordPaid(const std::string& product, ProductType type);
    // Marks a transaction granted; false when that could not be recorded (logged).
    bool finish(const std::string& id);
    // Every transaction in the order they were paid.
    std::vector<Transaction> transactions();

    const std::filesystem::path& path() const { return path_; }

private:
    PurchaseLedger(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}

    sqlite3* db_;
    std::filesystem::path path_;
};
