// Reads the input as the phrase file, then looks phrases up in every language it names and in one it
// does not.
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
    dir.write("phrases.json", data, size);

    auto table = JsonPhraseTable::fromFile(dir.path() / "phrases.json", "phrases.json");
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
