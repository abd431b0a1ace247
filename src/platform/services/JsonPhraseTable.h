#pragma once

#include "platform/services/PhraseFile.h"
#include "platform/services/PhraseTable.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

// The phrase table read from a phrase file (see PhraseFile.h for its layout). A missing or bad file
// is reported in one line and the table carries on empty, so every text shows its key (the English
// wording). A text missing in the current language falls back to English, then to the key, with one
// line per key and language (one line in all for a language the file has no texts for); a widget is
// never left blank.
class JsonPhraseTable : public PhraseTable {
public:
    static constexpr const char* kEnglish = "English";

    explicit JsonPhraseTable(PhraseBook book = {}) : book_(std::move(book)) {}
    // Reads `file`, shown in messages as `shown` ("assets/i18n/phrases.json").
    static std::unique_ptr<JsonPhraseTable> fromFile(const std::filesystem::path& file,
                                                     const std::string& shown);

    void setCurrentLanguage(const std::string& name) override;
    std::string currentLanguage() const override { return current_; }
    std::string translate(const std::string& key) const override;

    // Called with the new name whenever the current language changes (the UI shapes texts in it).
    std::function<void(const std::string&)> languageChanged;
    const PhraseBook& book() const { return book_; }

private:
    const std::string* find(const std::string& language, const std::string& key) const;

    PhraseBook book_;
    std::string current_ = kEnglish;
    mutable std::set<std::pair<std::string, std::string>> reported_;  // (language, key or "" for all)
};
