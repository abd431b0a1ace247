// Opens the purchase ledger on a file holding the input's bytes, then reads and writes through it.
#include "FuzzTempDir.h"

#include "platform/core/Log.h"
#include "platform/services/PurchaseLedger.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzTempDir dir("vantrel-fuzz-ledger");
    static const bool quiet = (Log::setConsoleQuiet(true), true);
    (void)quiet;
    dir.clear();
    dir.write(PurchaseLedger::kFileName, data, size);

    PurchaseLedger::Opened opened = PurchaseLedger::open(dir.path() / PurchaseLedger::kFileName);
    if (!opened.ledger) return 0;
    for (const PurchaseLedger::Transaction& t : opened.ledger->transactions()) opened.ledger->finish(t.id);
    const std::string id = opened.ledger->recordPaid("fuzz.product", ProductType::NonConsumable);
    if (!id.empty()) opened.ledger->finish(id);
    return 0;
}
