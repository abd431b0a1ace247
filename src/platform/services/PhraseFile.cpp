/*
 * Reads a folder of phrase files into a book of texts by language and key. readFolder() notes the
 * expected languages that have no file, then passes the content of the files it finds to parse(),
 * which checks the layout and then the entries. What is wrong goes into `problems` as a line of
 * text while the rest is still used: a fault in the layout costs the whole file, a fault in an
 * entry only that entry.
 */
#include "platform/services/PhraseFile.h"

#include "platform/core/Assets.h"
#include "platform/core/SceneError.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace PhraseFile {

std::optional<std::map<std::string, std::string>> parse(const std::string& text, const std::string& shown,
                                                        const std::string& language,
                                                        std::vector<std::string>& problems) {
    std::vector<Assets::JsonKey> twice;
    nlohmann::json doc;
    try {
        doc = Assets::parseJson(text, shown, &twice);
    } catch (const SceneError& e) {
        // Turned into a line here, so one broken file does not stop the others from loading.
        problems.emplace_back(e.what());
        return std::nullopt;
    }
    const auto fail = [&](const std::string& why) {
        problems.push_back(shown + ": " + why + "; its texts show in English");
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("expected an object with \"language\" and \"phrases\"");
    const auto name = doc.find("language");
    if (name == doc.end() || !name->is_string()) return fail("no \"language\" name");
    // Stops a file that was copied but not adapted: a Korean.json that names French is refused, so
    // its texts do not appear under the wrong language.
    if (name->get_ref<const std::string&>() != language)
        return fail("\"language\" is \"" + name->get_ref<const std::string&>().substr(0, 40) +
                    "\", not the file's name \"" + language + "\"");
    const auto phrases = doc.find("phrases");
    if (phrases == doc.end() || !phrases->is_object()) return fail("no \"phrases\" object");

    // The parser keeps the last of two equal keys: neither is trusted, the English shows.
    std::set<std::string> doubled;
    for (const Assets::JsonKey& k : twice) {
        // Only keys directly inside "phrases" name a text; a key doubled elsewhere costs no
        // phrase.
        if (k.depth != 2 || k.parent != "phrases") continue;
        // The insertion fails for a key already noted, so one given three times still makes one
        // line.
        if (doubled.insert(k.key).second)
            problems.push_back(shown + ": the key \"" + k.key + "\" is given twice; it shows in English");
    }
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : phrases->items()) {
        if (doubled.count(key)) continue;
        if (!value.is_string()) {
            problems.push_back(shown + ": the text of \"" + key + "\" is not a string; it shows in English");
            continue;
        }
        const std::string& s = value.get_ref<const std::string&>();
        // Left out of the map, the key counts as missing and a lookup falls back; stored empty, it
        // would blank the widget.
        if (s.empty()) {
            problems.push_back(shown + ": the text of \"" + key + "\" is empty; it shows in English");
            continue;
        }
        texts[key] = s;
    }
    return texts;
}

PhraseBook readFolder(const std::filesystem::path& folder, const std::vector<std::string>& expected,
                      const std::function<std::string(const std::filesystem::path&)>& shown,
                      std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty loop instead of an exception, and the
    // expected languages are then reported as missing.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the reported lines the same from
    // run to run.
    std::sort(files.begin(), files.end());
    PhraseBook book;
    for (const std::string& language : expected) {
        const bool present = std::any_of(files.begin(), files.end(),
                                         [&](const fs::path& f) { return f.stem().string() == language; });
        if (!present)
            problems.push_back(shown(folder / (language + ".json")) + ": missing; " + language +
                               " shows in English");
    }
    // Goes through the files, not through `expected`, so a language nobody asked for is loaded
    // too.
    for (const fs::path& file : files) {
        const std::string language = file.stem().string();
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A failed open is caught only here, since copying from the closed buffer simply yields
        // nothing. An empty file passes and is left to the parser.
        if (!in || in.bad()) {
            problems.push_back(shown(file) + ": cannot be read; " + language + " shows in English");
            continue;
        }
        // A file with a good layout gets its entry in the book even if none of its texts was
        // usable; a refused file gets none.
        if (auto texts = parse(text.str(), shown(file), language, problems))
            book[language] = std::move(*texts);
    }
    return book;
}

}  // namespace PhraseFile
