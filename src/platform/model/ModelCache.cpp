/*
 * Keeps loaded models in a process-wide map under their canonical path and loads a file again once
 * its write time differs.
 */
#include "platform/model/ModelCache.h"

#include <map>
#include <mutex>

namespace fs = std::filesystem;

std::shared_ptr<const GltfModel> loadModelCached(const fs::path& file, std::string& error) {
    struct Entry {
        fs::file_time_type written;
        std::shared_ptr<const GltfModel> model;
    };
    static std::mutex mutex;
    static std::map<fs::path, Entry> models;

    std::error_code ec;
    fs::path key = fs::weakly_canonical(file, ec);
    if (ec) key = file;
    const fs::file_time_type written = fs::last_write_time(key, ec);
    // Held during the load too, so two threads asking for one file cannot both parse it; loads of
    // different files also wait for each other.
    std::lock_guard lock(mutex);
    // A file rewritten during the run (a regenerated city) is read again.
    if (auto it = models.find(key); it != models.end() && !ec && it->second.written == written)
        return it->second.model;
    auto model = GltfModel::load(key, error);
    if (model && !ec) models[key] = Entry{written, model};
    return model;
}
