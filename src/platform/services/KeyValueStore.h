#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The player's saved data: 32-bit integers and texts under text keys. A missing key reads as the
// default the caller passes; a value of the other kind reads as the default too.
class KeyValueStore {
public:
    enum class Kind { Int, String };
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        std::int64_t intValue = 0;
        std::string stringValue;
    };

    virtual ~KeyValueStore() = default;

    virtual int getInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual std::string getString(const std::string& key, const std::string& defaultValue = "") = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Every write is already durable; this also folds the journal into the main file.
    virtual void save() = 0;
    // Every key in key order (for `vantrel prefs list`).
    virtual std::vector<Entry> entries() = 0;

    // Runs `body` as one transaction: every write it makes through this store reaches the disk
    // together with the others, or none does. True when they did; false when the store is not saving
    // (the writes then still read back within the launch) or the transaction could not start (then
    // `body` did not run). Outside a transaction every write is committed on its own; `save()` within
    // one waits for its end. A transaction within a transaction is part of the outer one.
    virtual bool transaction(const std::function<void()>& body) = 0;

    // Receipts: ids of deliveries already applied to this data (a purchase granted), kept beside the
    // keys but not among them. `deleteAll` removes them too.
    virtual bool hasReceipt(const std::string& id) = 0;
    virtual void addReceipt(const std::string& id) = 0;
    virtual void removeReceipt(const std::string& id) = 0;

    // Why this launch's writes do not reach the disk (a write failed, the folder is read-only, the
    // store is from a newer version); empty while every write is saved. Writes still read back
    // within the launch.
    virtual std::string notSavingReason() const { return {}; }
    bool writesFailing() const { return !notSavingReason().empty(); }
};
