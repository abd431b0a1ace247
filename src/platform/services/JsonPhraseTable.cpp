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
    if (reported_.emplace(current_, key).second) {
        // The language may be any stored text.
        const std::string language = Log::printable(current_, 40);
        if (english)
            Log::info("phrases: no {} text for \"{}\"; showing the English", language, key);
        else
            Log::info("phrases: no {} text for \"{}\"; showing the key", language, key);
    }
    return english ? *english : key;
}
