#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Texts of every language read: language name -> phrase key -> text.
using PhraseBook = std::map<std::string, std::map<std::string, std::string>>;

// One language's phrase file, <Name>.json in the phrase folder, the layout translators work on:
//   {"comment": "...", "language": "Korean", "phrases": {"Play": "플레이", ...}}
// A key is the English wording of its text. "language" must be the file's own name. Other top-level
// members are ignored.
namespace PhraseFile {

// The file's texts, or nothing with one line in `problems` naming `shown` and the fault (not JSON,
// the wrong shape, a "language" other than `language`). A key given twice, a text that is not a
// string and an empty text are each left out with one line naming the key, so that its English shows.
std::optional<std::map<std::string, std::string>> parse(const std::string& text, const std::string& shown,
                                                        const std::string& language,
                                                        std::vector<std::string>& problems);

// Reads every <Name>.json of `folder`, each checked as `parse` does; `expected` names the languages
// whose file must be there. `shown` turns a path into the name messages use. Every fault is one line
// in `problems`; what could be read is in the book.
PhraseBook readFolder(const std::filesystem::path& folder, const std::vector<std::string>& expected,
                      const std::function<std::string(const std::filesystem::path&)>& shown,
                      std::vector<std::string>& problems);

}  // namespace PhraseFile
