#pragma once

#include "platform/services/KeyValueStore.h"

#include <map>
#include <set>
#include <utility>
#include <variant>

// A store that lives only as long as the process: tests, and the fallback when no file can be written.
class MemoryStore : public KeyValueStore {
public:
    // `notSavingReason` is set when this store stands in for saved data that cannot be written.
    explicit MemoryStore(std::string notSavingReason = {}) : notSaving_(std::move(notSavingReason)) {}

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    std::string getString(const std::string& key, const std::string& defaultValue = "") override;
    void setString(const std::string& key, const std::string& value) override;
    bool hasKey(const std::string& key) override { return values_.count(key) != 0; }
    void deleteKey(const std::string& key) override { values_.erase(key); }
    void deleteAll() override {
        values_.clear();
        receipts_.clear();
    }
    void save() override { ++saves_; }
    std::vector<Entry> entries() override;
    std::string notSavingReason() const override { return notSaving_; }
    bool transaction(const std::function<void()>& body) override {
        body();
        return !writesFailing();
    }
    bool hasReceipt(const std::string& id) override { return receipts_.count(id) != 0; }
    void addReceipt(const std::string& id) override { receipts_.insert(id); }
    void removeReceipt(const std::string& id) override { receipts_.erase(id); }

    int saveCount() const { return saves_; }

private:
    std::map<std::string, std::variant<int, std::string>> values_;
    std::set<std::string> receipts_;
    int saves_ = 0;
    std::string notSaving_;
};
