/*
 * Reads one JSON file through Assets and returns the array stored under a given key, turning a
 * SceneError or a wrong shape into an empty optional.
 */
#include "platform/services/ContentList.h"

#include "platform/core/Log.h"
#include "platform/core/SceneError.h"

#include <system_error>

std::optional<nlohmann::json> readContentList(const Assets& assets, const std::filesystem::path& file,
                                              const char* key, const char* otherwise) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    nlohmann::json data;
    try {
        data = assets.readJson(file);
    } catch (const SceneError& e) {
        Log::error("{}; {}", e.what(), otherwise);
        return std::nullopt;
    }
    // find runs only on an object; otherwise the end iterator stands in, and the next test stops
    // at is_object.
    const auto list = data.is_object() ? data.find(key) : data.end();
    if (!data.is_object() || list == data.end() || !list->is_array()) {
        Log::error("{}: no \"{}\" list; {}", assets.displayPath(file), key, otherwise);
        return std::nullopt;
    }
    return *list;
}
