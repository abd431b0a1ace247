/*
 * Keeps the saved data in memory, each value either an int or a text. The getters give the
 * caller's default both for a missing key and for a value of the other kind. The setters replace a
 * value whatever its kind was.
 */
#include "platform/services/MemoryStore.h"

int MemoryStore::getInt(const std::string& key, int defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // get_if gives null for the other kind, where std::get would throw.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

void MemoryStore::setInt(const std::string& key, int value) { values_[key] = value; }

std::string MemoryStore::getString(const std::string& key, const std::string& defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void MemoryStore::setString(const std::string& key, const std::string& value) { values_[key] = value; }

// The map is sorted, which gives the key order the interface promises.
std::vector<KeyValueStore::Entry> MemoryStore::entries() {
    std::vector<Entry> out;
    for (auto& [key, value] : values_) {
        Entry e;
        e.key = key;
        if (const int* i = std::get_if<int>(&value)) {
            e.kind = Kind::Int;
            e.intValue = *i;
        } else {
            e.kind = Kind::String;
            e.stringValue = std::get<std::string>(value);
        }
        out.push_back(std::move(e));
    }
    return out;
}
