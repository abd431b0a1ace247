#include "platform/services/PhraseFile.h"

#include "platform/core/Assets.h"
#include "platform/core/SceneError.h"

#include <fstream>
#include <sstream>

namespace PhraseFile {

std::optional<PhraseBook> parse(const std::string& text, const std::string& shown, std::string& error) {
    nlohmann::json doc;
    try {
        doc = Assets::parseJson(text, shown);
    } catch (const SceneError& e) {
        error = e.what();
        return std::nullopt;
    }
    const auto fail = [&](const std::string& why) {
        error = shown + ": " + why;
        return std::nullopt;
    };
    if (!doc.is_object()) return fail("expected an object with \"languages\"");
    const auto languages = doc.find("languages");
    if (languages == doc.end()) return fail("no \"languages\"");
    if (!languages->is_object()) return fail("\"languages\" is not an object of languages");
    PhraseBook book;
    for (const auto& [language, phrases] : languages->items()) {
        if (language.empty()) return fail("a language without a name");
        if (!phrases.is_object()) return fail("languages." + language + " is not an object of phrases");
        auto& texts = book[language];
        for (const auto& [key, value] : phrases.items()) {
            if (!value.is_string()) return fail("languages." + language + ".\"" + key + "\" is not a text");
            const std::string& s = value.get_ref<const std::string&>();
            if (!s.empty()) texts[key] = s;
        }
    }
    return book;
}

std::optional<PhraseBook> read(const std::filesystem::path& file, const std::string& shown,
                               std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shown + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = shown + ": cannot be read";
        return std::nullopt;
    }
    return parse(text.str(), shown, error);
}

}  // namespace PhraseFile
