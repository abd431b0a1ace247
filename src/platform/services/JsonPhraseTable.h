#pragma once

#include "platform/services/PhraseFile.h"
#include "platform/services/PhraseTable.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

// The phrase table read from the phrase folder, one file per language (see PhraseFile.h for the
// layout). Every missing or bad file or entry is reported in one line and leaves those texts to the
// English. A text missing in the current language falls back to English, then to the key (the
// English wording), with one line per key and language (one line in all for a language the table
// has no texts for); a widget is never left blank.
class JsonPhraseTable : public PhraseTable {
public:
    static constexpr const char* kEnglish = "English";

    explicit JsonPhraseTable(PhraseBook book = {}) : book_(std::move(book)) {}
    // Reads the <Name>.json files of `folder` and wants one for each language of Language::all();
    // `shown` gives a file's name in messages ("assets/i18n/Korean.json").
    static std::unique_ptr<JsonPhraseTable> fromFolder(
        const std::filesystem::path& folder,
        const std::function<std::string(const std::filesystem::path&)>& shown);

    void setCurrentLanguage(const std::string& name) override;
    std::string currentLanguage() const override { return current_; }
    std::string translate(const std::string& key) const override;
    bool has(const std::string& key) const override;

    // Called with the new name whenever the current language changes (the UI shapes texts in it).
    std::function<void(const std::string&)> languageChanged;
    const PhraseBook& book() const { return book_; }

private:
    const std::string* find(const std::string& language, const std::string& key) const;

    PhraseBook book_;
    std::string current_ = kEnglish;
    mutable std::set<std::pair<std::string, std::string>> reported_;  // (language, key or "" for all)
};
