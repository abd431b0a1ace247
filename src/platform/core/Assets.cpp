/*
 * Finds and reads the game's content: folders to search, JSON files, scenes and templates. Scenes
 * and templates are indexed on first use, and the index is kept from then on. A bad scene file is
 * set aside with its error, so the others still load, while a bad template throws SceneError to
 * whoever asked for it. JSON read from files goes through one parser, which limits the depth and
 * turns library errors into SceneError.
 */
#include "platform/core/Assets.h"

#include "platform/core/Log.h"
#include "platform/core/SceneError.h"

#include <SDL.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

Assets::Assets(fs::path root) : root_(std::move(root)) {}

std::vector<fs::path> Assets::contentFolders() const {
    // Lexically, so that a linked content folder in the build tree finds the build tree's files.
    fs::path root = root_.lexically_normal();
    // A path such as "game/assets/" has no file name, and its parent_path() is "game/assets".
    // Without this step the generated folder would be looked for inside the content folder instead
    // of beside it.
    if (!root.has_filename()) root = root.parent_path();
    std::vector<fs::path> folders{root, root.parent_path() / "generated"};
    if (char* base = SDL_GetBasePath()) {
        const fs::path exe = fs::path(base).lexically_normal();
        // SDL allocates the string, and the caller must free it with SDL's own function.
        SDL_free(base);
        // SDL's path ends in a separator, which parent_path() removes here, so that the next
        // parent_path() really goes up one level.
        const fs::path dir = exe.has_filename() ? exe : exe.parent_path();
        for (const fs::path& f : {dir / "generated", dir.parent_path() / "generated",
                                  dir.parent_path() / "share" / "vantrel" / "generated"})
            if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    }
    return folders;
}

fs::path Assets::findFile(const fs::path& relative) const {
    const std::vector<fs::path> folders = contentFolders();
    std::error_code ec;
    for (const fs::path& folder : folders)
        if (fs::is_regular_file(folder / relative, ec)) return folder / relative;
    // Nothing was found, so the path in the content folder is returned. It need not exist, and
    // opening it is left to fail at the caller.
    return folders.front() / relative;
}

std::string Assets::displayPath(const fs::path& file) const {
    std::error_code ec;
    const fs::path relative = fs::relative(file, root_, ec);
    // A path that begins with ".." lies outside the content folder and is shown in full.
    if (ec || relative.empty() || *relative.begin() == "..") return file.string();
    return (fs::path("assets") / relative).generic_string();
}

nlohmann::json Assets::readJson(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(displayPath(file) + ": cannot open the file");
    std::stringstream text;
    text << in.rdbuf();
    return parseJson(text.str(), displayPath(file));
}

nlohmann::json Assets::parseJson(const std::string& text, const std::string& shown) {
    return parseJson(text, shown, nullptr);
}

// Parses text and, when repeated is given, lists keys that occur twice in one object. The
// library's finished value can't show these, so they are caught while it parses.
nlohmann::json Assets::parseJson(const std::string& text, const std::string& shown,
                                 std::vector<JsonKey>* repeated) {
    struct Open {
        std::string key;   // the key this object stands under
        std::string last;  // its member key read last
        std::set<std::string> keys;
    };
    // One entry per object still being read, the innermost last.
    std::vector<Open> open;
    auto check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        // Deeper documents would overflow the stack in the recursive copies and comparisons of the
        // JSON library; no scene comes near this.
        if (depth > kMaxJsonDepth)
            throw SceneError(shown + ": invalid JSON: nested deeper than " + std::to_string(kMaxJsonDepth) +
                             " levels");
        if (!repeated) return true;
        using E = nlohmann::json::parse_event_t;
        if (event == E::object_start) {
            // An object inside a list takes the key of that list, since arrays add no entry of
            // their own.
            open.push_back({open.empty() ? std::string() : open.back().last, {}, {}});
        } else if (event == E::object_end) {
            if (!open.empty()) open.pop_back();
        } else if (event == E::key && !open.empty() && parsed.is_string()) {
            Open& o = open.back();
            o.last = parsed.get<std::string>();
            // For {"a":{"b":1,"b":2}} the second "b" is reported with parent "a" and level 2. The
            // level counts objects only, not lists.
            if (!o.keys.insert(o.last).second)
                repeated->push_back({o.key, o.last, static_cast<int>(open.size())});
        }
        // Returning false would make the library drop the value.
        return true;
    };
    try {
        return nlohmann::json::parse(text, check);
    } catch (const nlohmann::json::exception& e) {
        // Parse errors and numbers too large for a double ("1e999") alike.
        std::string what = e.what();
        // Cuts the library's tag, such as "[json.exception.parse_error.101] ", from the front of
        // the message.
        if (const auto end = what.find("] "); what.front() == '[' && end != std::string::npos)
            what.erase(0, end + 2);
        throw SceneError(shown + ": invalid JSON: " + what);
    }
}

void Assets::indexScenes() {
    scenesIndexed_ = true;
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code, a missing folder gives an empty loop rather than an exception.
    for (const auto& entry : fs::directory_iterator(root_ / "scenes", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the same file win each time two declare one
    // scene name.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        nlohmann::json doc;
        try {
            doc = readJson(file);
        } catch (const SceneError& e) {
            // Filed under the file name without extension, because no scene name could be read
            // from it.
            skipped_[file.stem().string()] = {file, e.what()};
            continue;
        }
        if (!doc.is_object() || !doc.contains("scene") || !doc["scene"].is_string()) {
            skipped_[file.stem().string()] = {file,
                                              displayPath(file) + ": a scene file needs a \"scene\" name"};
            continue;
        }
        const std::string name = doc["scene"].get<std::string>();
        if (!scenes_.emplace(name, file).second)
            Log::error("{}: scene \"{}\" is also declared by {}; that one is used", displayPath(file), name,
                       displayPath(scenes_[name]));
    }
}

// Logs each skipped file once. The one named in except is left unmarked, so a later call can still
// report it.
void Assets::reportSkippedScenes(const std::string& except) {
    for (auto& [stem, skipped] : skipped_) {
        if (skipped.reported || stem == except) continue;
        skipped.reported = true;
        Log::error("{}; the file is skipped", skipped.error);
    }
}

std::optional<fs::path> Assets::sceneFile(const std::string& sceneName) {
    if (!scenesIndexed_) indexScenes();
    auto it = scenes_.find(sceneName);
    if (it != scenes_.end()) {
        reportSkippedScenes("");
        return it->second;
    }
    // A bad file named like the wanted scene is probably it: loading it reports its own error.
    reportSkippedScenes(sceneName);
    // If "cave.json" is broken and "cave" is wanted, its path is returned although it is not in
    // the index.
    if (auto bad = skipped_.find(sceneName); bad != skipped_.end()) return bad->second.file;
    return std::nullopt;
}

std::vector<std::string> Assets::sceneNames() {
    if (!scenesIndexed_) indexScenes();
    reportSkippedScenes("");
    std::vector<std::string> out;
    for (auto& [name, file] : scenes_) out.push_back(name);
    return out;
}

void Assets::indexTemplates() {
    templatesIndexed_ = true;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "templates", ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        // Indexed by file name; the declared name is checked when the template loads.
        templateFiles_.emplace(entry.path().stem().string(), entry.path());
    }
}

// Returns the same shared template on later calls. It is stored only after all checks pass, so a
// faulty file is read again and throws again on the next request.
std::shared_ptr<const Template> Assets::loadTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    if (!templatesIndexed_) indexTemplates();
    auto file = templateFiles_.find(name);
    if (file == templateFiles_.end())
        throw SceneError("no template named \"" + name + "\" in assets/templates");
    nlohmann::json doc = readJson(file->second);
    const std::string shown = displayPath(file->second);
    // Must be the first check, because looking up a key in a JSON list would throw the library's
    // own exception.
    if (!doc.is_object()) throw SceneError(shown + ": a template file holds an object");
    // A name that is not a string also compares unequal and ends here.
    if (!doc.contains("template") || doc["template"] != name)
        throw SceneError(shown + ": the file must declare \"template\": \"" + name + "\"");
    if (!doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty())
        throw SceneError(shown + ": a template needs a non-empty \"objects\" list");
    // A misspelled key is rejected by name instead of being silently ignored.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "template" && it.key() != "objects")
            throw SceneError(shown + ": unknown key \"" + it.key() + "\" in a template file");
    // Moves the list out of doc, so doc must not be read for its objects after this.
    auto t = std::make_shared<const Template>(name, shown, std::move(doc["objects"]));
    templates_.emplace(name, t);
    return t;
}
