#include "platform/services/JsonPhraseTable.h"

#include "platform/core/Log.h"

std::unique_ptr<JsonPhraseTable> JsonPhraseTable::fromFile(const std::filesystem::path& file,
                                                           const std::string& shown) {
    std::string error;
    auto book = PhraseFile::read(file, shown, error);
    if (!book) {
        Log::error("{}; texts show their keys", error);
        return std::make_unique<JsonPhraseTable>();
    }
    return std::make_unique<JsonPhraseTable>(std::move(*book));
}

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
    const std::string* english = current_ == kEnglish ? nullptr : find(kEnglish, key);
    // A language the file has no block for (any stored name is taken) is one line, not one a key.
    const bool inFile = book_.count(current_) != 0;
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
