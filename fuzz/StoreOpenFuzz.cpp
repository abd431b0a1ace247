// Opens the store on a prefs.db holding the input's bytes, then reads and writes through it.
#include "FuzzTempDir.h"

#include "platform/core/Log.h"
#include "platform/services/SqliteStore.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzTempDir dir("vantrel-fuzz-store");
    // The comma expression silences the console once, on the first input, and later calls skip it.
    static const bool quiet = (Log::setConsoleQuiet(true), true);
    (void)quiet;
    // The static folder outlives each call, so files left by the previous input must go before
    // this one is written.
    dir.clear();
    dir.write(SqliteStore::kFileName, data, size);

    std::unique_ptr<SqliteStore> store = SqliteStore::open(dir.path());
    if (!store) return 0;
    // Every key is read both as a number and as text, whichever kind its entry holds.
    for (const KeyValueStore::Entry& entry : store->entries()) {
        store->getInt(entry.key, -1);
        store->getString(entry.key, "-");
    }
    store->setInt("FuzzInt", 7);
    store->setString("FuzzText", "seven");
    store->getInt("FuzzInt", 0);
    store->deleteKey("FuzzInt");
    store->save();
    return 0;
}
