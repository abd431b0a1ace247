// Reads the input as one language's phrase file, then looks its phrases up in that language and in one
// the table has no file for.
#include "FuzzTempDir.h"

#include "platform/core/Log.h"
#include "platform/services/JsonPhraseTable.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzTempDir dir("vantrel-fuzz-phrases");
    static const bool quiet = (Log::setConsoleQuiet(true), true);
    (void)quiet;
    dir.clear();
    dir.write("German.json", data, size);

    auto table = JsonPhraseTable::fromFolder(
        dir.path(), [](const std::filesystem::path& f) { return f.filename().string(); });
    const PhraseBook& book = table->book();
    for (const auto& [language, phrases] : book) {
        table->setCurrentLanguage(language);
        for (const auto& [key, text] : phrases)
            if (table->translate(key).empty()) __builtin_trap();  // a text is never blank
        table->translate("Next");
    }
    table->setCurrentLanguage("Unlisted");
    table->translate("Next");
    return 0;
}
