/*
 * Looks up interface texts by key in a book that holds one set of texts per language. fromFolder()
 * fills the book through PhraseFile and logs what could not be used; after that the book is only
 * read. translate() tries the current language, then English, then gives back the key itself, and
 * remembers in reported_ which gaps it has logged.
 */
#include "platform/services/JsonPhraseTable.h"

#include "platform/core/Log.h"
#include "platform/text/Language.h"

std::unique_ptr<JsonPhraseTable> JsonPhraseTable::fromFolder(
    const std::filesystem::path& folder,
    const std::function<std::string(const std::filesystem::path&)>& shown) {
    std::vector<std::string> languages;
    for (const Language& l : Language::all()) languages.push_back(l.name);
    std::vector<std::string> problems;
    PhraseBook book = PhraseFile::readFolder(folder, languages, shown, problems);
    for (const std::string& line : problems) Log::error("phrases: {}", line);
    return std::make_unique<JsonPhraseTable>(std::move(book));
}

// Takes any name, even one the book has no texts for. current_ changes before the callback runs,
// so a listener that calls translate() already gets the new language.
void JsonPhraseTable::setCurrentLanguage(const std::string& name) {
    if (name == current_) return;
    current_ = name;
    if (languageChanged) languageChanged(current_);
}

const std::string* JsonPhraseTable::find(const std::string& language, const std::string& key) const {
    const auto lang = book_.find(language);
    if (lang == book_.end()) return nullptr;
    const auto it = lang->second.find(key);
    return it == lang->second.end() ? nullptr : &it->second;
}

std::string JsonPhraseTable::translate(const std::string& key) const {
    if (const std::string* text = find(current_, key)) return *text;
    // With English as the current language the search above has already covered it.
    const std::string* english = current_ == kEnglish ? nullptr : find(kEnglish, key);
    // A language the file has no block for (any stored name is taken) is one line, not one a key.
    const bool inFile = book_.count(current_) != 0;
    // The insertion succeeds only for a new pair, so a text asked for again and again is logged
    // once. For a language missing from the book the key is left out of the pair, and its keys
    // share one entry.
    if (reported_.emplace(current_, inFile ? key : std::string()).second) {
        const std::string language = Log::printable(current_, 40);
        if (!inFile)
            Log::info("phrases: no {} texts at all; showing {}", language,
                      current_ == kEnglish ? "the keys" : "the English");
        else if (english)
            Log::info("phrases: no {} text for \"{}\"; showing the English", language, key);
        else
            Log::info("phrases: no {} text for \"{}\"; showing the key", language, key);
    }
    return english ? *english : key;
}

// True if any language has the key, so translate() may still have to fall back for it.
bool JsonPhraseTable::has(const std::string& key) const {
    for (const auto& [language, texts] : book_)
        if (texts.count(key)) return true;
    return false;
}
