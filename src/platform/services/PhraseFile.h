#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// The phrase file's texts: language name -> phrase key -> text.
using PhraseBook = std::map<std::string, std::map<std::string, std::string>>;

// Reads a phrase file. Its layout, one block per language so a translator works on one block:
//   {"languages": {"English": {"Next": "Next", ...}, "German": {"Next": "Weiter", ...}}}
// A key is the English wording of its text. Every text is a string; an empty text counts as
// missing. Other top-level members (a "comment" for translators) are ignored.
namespace PhraseFile {

// The book, or nothing with `error` set to one line naming `shown` and the first fault.
std::optional<PhraseBook> parse(const std::string& text, const std::string& shown, std::string& error);
std::optional<PhraseBook> read(const std::filesystem::path& file, const std::string& shown,
                               std::string& error);

}  // namespace PhraseFile
