#pragma once

#include "platform/services/KeyValueStore.h"

#include <map>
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
    void deleteAll() override { values_.clear(); }
    void save() override { ++saves_; }
    std::vector<Entry> entries() override;
    std::string notSavingReason() const override { return notSaving_; }

    int saveCount() const { return saves_; }

private:
    std::map<std::string, std::variant<int, std::string>> values_;
    int saves_ = 0;
    std::string notSaving_;
};
