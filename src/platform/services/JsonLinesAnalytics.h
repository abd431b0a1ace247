#pragma once

#include "platform/services/Analytics.h"

#include <filesystem>
#include <fstream>
#include <string>

class KeyValueStore;

// Analytics kept on the player's own machine: one JSON object per line in `analytics.jsonl` of the
// data directory, flushed with every line:
//   {"time": "2026-05-01T12:00:00.250Z", "event": "LevelComplete", "level": "3", "name": "LevelComplete"}
//   {"time": "...", "event": "design", "name": "GamePlay"}
// Nothing is written while the store's consent key holds 1 (the player declined); a player not asked
// yet (0) is written. A file that cannot be written is reported once and the game goes on.
class JsonLinesAnalytics : public Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr int kDeclined = 1;

    JsonLinesAnalytics(KeyValueStore& store, std::filesystem::path dataDir, std::string consentKey);

    void levelCompleted(const std::string& levelName, const std::string& levelNumber) override;
    void levelFailed(const std::string& levelName, const std::string& levelNumber) override;
    void designEvent(const std::string& name) override;

    const std::filesystem::path& file() const { return file_; }

private:
    // `level` empty: no level member.
    void write(const std::string& event, const std::string& level, const std::string& name);
    bool ready();

    KeyValueStore& store_;
    std::filesystem::path file_;
    std::string consentKey_;
    std::ofstream out_;
    bool failureReported_ = false;
};
