/*
 * Runs a desktop store in which a purchase is confirmed in a dialog or by a preset answer,
 * recorded in a ledger file and handed to the game's StoreListener. Work queued with later runs in
 * endFrame, so initialize leads to start, and a purchase passes through initiatePurchase, confirm,
 * pay, deliver and finish. A transaction is Paid once the ledger holds it and Finished once the
 * game's grant is saved. Receipts in the saved data show that a grant has already been made.
 * transactions_ mirrors the ledger in memory and has to change along with it.
 */
#include "platform/services/DesktopPurchasing.h"

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/InputSystem.h"
#include "platform/services/ContentList.h"
#include "platform/services/KeyValueStore.h"
#include "platform/services/PhraseTable.h"
#include "platform/services/PurchaseDialogView.h"

#include <algorithm>

namespace {

// Whatever is not a consumable stays with the account: it cannot be bought a second time, keeps
// its receipt and can be restored.
bool owned(ProductType type) { return type != ProductType::Consumable; }

// How many frames a delivery waits when the saved data is held by another program.
constexpr long kBusyRetryFrames = 30;

}  // namespace

std::vector<StoreOffer> loadStoreOffers(const Assets& assets, const std::filesystem::path& file) {
    const std::optional<nlohmann::json> offers =
        readContentList(assets, file, "offers", "the store lists its products under their identifiers");
    if (!offers) return {};
    const std::string shown = assets.displayPath(file);
    std::vector<StoreOffer> out;
    for (std::size_t i = 0; i < offers->size(); ++i) {
        const nlohmann::json& o = (*offers)[i];
        // Looking up a missing key with [] on a const JSON value is undefined, so contains has to
        // come first.
        const auto text = [&](const char* key) { return o.contains(key) && o[key].is_string(); };
        if (!o.is_object() || !text("id") || !text("title") || !text("price")) {
            Log::error("{}: offer {} needs the texts \"id\", \"title\" and \"price\"; it is left out", shown,
                       i);
            continue;
        }
        out.push_back(
            {o["id"].get<std::string>(), o["title"].get<std::string>(), o["price"].get<std::string>()});
    }
    return out;
}

DesktopPurchasing::DesktopPurchasing(Runtime& runtime, DesktopPurchasingOptions options)
    : runtime_(runtime), options_(std::move(options)) {
    if (options_.drawn)
        view_ = std::make_unique<PurchaseDialogView>(
            runtime_.scene(), [this] { confirm(); }, [this] { cancel(); });
}

DesktopPurchasing::~DesktopPurchasing() = default;

// Queues a call for frame_ + frames: with frame_ at 100, a busy retry of 30 is due at 130. Queued
// calls carry transaction ids, not pointers into transactions_, because an append in pay can move
// its elements.
void DesktopPurchasing::later(std::function<void()> run, long frames) {
    due_.push_back({frame_ + frames, std::move(run)});
}

// The back key is taken only while a question is open, and then counts as cancelling; at other
// times it is left alone for the rest of the game.
void DesktopPurchasing::beforeUpdate(float /*interpolation*/) {
    if (!asking_) return;
    InputSystem* input = runtime_.system<InputSystem>();
    if (!input || !input->backPressed()) return;
    input->takeBackKey();
    cancel();
}

void DesktopPurchasing::endFrame() {
    // Only what was asked for in an earlier frame: an answer never comes in the frame of its question.
    std::vector<Due> now;
    // Due entries are moved out of due_ before the first one runs, because a callback may call
    // later, and that push would invalidate the iterator. Entries due together keep the order in
    // which they were queued.
    for (auto it = due_.begin(); it != due_.end();) {
        if (it->frame <= frame_) {
            now.push_back(std::move(*it));
            it = due_.erase(it);
        } else {
            ++it;
        }
    }
    for (Due& d : now) d.run();
    // Refreshed on every call, since confirmable can turn true through the passing of time alone.
    refreshView();
}

void DesktopPurchasing::initialize(Ref<StoreListener> listener, const ConfigurationBuilder& configuration) {
    // A failed start clears initializing_, so the game may ask again; after a successful one,
    // further calls end here.
    if (initializing_ || initialized_) {
        Log::info("purchases: initialisation was asked for already; this one is ignored");
        return;
    }
    initializing_ = true;
    listener_ = listener;
    configuration_ = configuration;
    later([this] { start(); });
}

void DesktopPurchasing::start() {
    auto fail = [this](InitializationFailureReason reason) {
        initializing_ = false;
        if (StoreListener* l = listener_.get()) l->OnInitializeFailed(reason);
    };
    KeyValueStore& prefs = runtime_.prefs();
    if (prefs.writesFailing()) {
        // A grant that cannot be saved would be paid for and lost.
        Log::error("purchases: unavailable this launch: {}", prefs.notSavingReason());
        return fail(InitializationFailureReason::PurchasingUnavailable);
    }
    if (configuration_.products().empty()) {
        Log::info("purchases: no products were registered");
        return fail(InitializationFailureReason::NoProductsAvailable);
    }
    PurchaseLedger::Opened opened = PurchaseLedger::open(options_.ledgerFile);
    if (!opened.ledger) {
        Log::error("purchases: unavailable this launch: the purchase ledger {} {}",
                   options_.ledgerFile.string(), opened.whyNot);
        return fail(InitializationFailureReason::PurchasingUnavailable);
    }
    ledger_ = std::move(opened.ledger);
    transactions_ = ledger_->transactions();

    for (const ProductDefinition& d : configuration_.products()) {
        // A product registered twice keeps its first entry. Without a matching offer its title is
        // the id and its price is empty.
        Product* p = products_.withID(d.id);
        if (!p) p = &products_.add(d);
        const auto offer = std::find_if(options_.offers.begin(), options_.offers.end(),
                                        [&](const StoreOffer& o) { return o.id == d.id; });
        p->metadata.localizedTitle = offer != options_.offers.end() ? offer->title : d.id;
        p->metadata.localizedPriceString = offer != options_.offers.end() ? offer->price : "";
        p->availableToPurchase = !options_.unavailable.count(d.id);
    }
    initializing_ = false;
    // Set before OnInitialized is called, so that a purchase begun inside that callback is not
    // refused as unavailable.
    initialized_ = true;
    Log::info("purchases: the store is open with {} products; ledger {}", products_.all().size(),
              ledger_->path().string());
    if (StoreListener* l = listener_.get()) l->OnInitialized(*this, *this);

    // What was paid and not yet granted comes again, and what this account owns comes back to saved
    // data that has no receipt for it.
    for (const PurchaseLedger::Transaction& t : transactions_) {
        // A Paid entry comes with again false, so a receipt left from an earlier run only finishes
        // it. A Finished owned entry without a receipt, as after the saved data was deleted, comes
        // with again true and is granted anew.
        if (t.state == PurchaseLedger::State::Paid)
            later([this, id = t.id] { deliver(id, false); });
        else if (owned(t.type) && !prefs.hasReceipt(t.id))
            later([this, id = t.id] { deliver(id, true); });
    }
}

// Deliveries that met no listener sit in waiting_. A new listener receives them through later,
// each with its own again flag; setting a null listener leaves them waiting.
void DesktopPurchasing::setListener(Ref<StoreListener> listener) {
    listener_ = listener;
    if (!listener_) return;
    for (const auto& [id, again] : waiting_) later([this, id = id, again = again] { deliver(id, again); });
    waiting_.clear();
}

// The report goes through later, so OnPurchaseFailed does not run inside the call that failed. The
// product is looked up again by id at that point; an id that was not registered gets only the log
// line.
void DesktopPurchasing::failPurchase(const std::string& product, PurchaseFailureReason reason) {
    Log::info("purchases: buying \"{}\" failed: {}", product, reasonName(reason));
    later([this, product, reason] {
        Product* p = products_.withID(product);
        StoreListener* l = listener_.get();
        if (p && l) l->OnPurchaseFailed(*p, reason);
    });
}

bool DesktopPurchasing::hasUnfinished(const std::string& product) const {
    return std::any_of(transactions_.begin(), transactions_.end(), [&](const PurchaseLedger::Transaction& t) {
        return t.product == product && t.state == PurchaseLedger::State::Paid;
    });
}

bool DesktopPurchasing::owns(const std::string& product) const {
    return std::any_of(transactions_.begin(), transactions_.end(), [&](const PurchaseLedger::Transaction& t) {
        return t.product == product && owned(t.type);
    });
}

// The first check that applies names the failure. A Paid entry blocks its product whatever the
// type, while a Finished one blocks only an owned product, so a consumable can be bought again.
// Only the id is taken from the caller's object; title, price and availability come from
// products_.
void DesktopPurchasing::initiatePurchase(Product& product) {
    const std::string id = product.definition.id;
    Product* ours = products_.withID(id);
    if (!initialized_) return failPurchase(id, PurchaseFailureReason::PurchasingUnavailable);
    if (!ours || !ours->availableToPurchase)
        return failPurchase(id, PurchaseFailureReason::ProductUnavailable);
    if (asking_ || hasUnfinished(id)) return failPurchase(id, PurchaseFailureReason::ExistingPurchasePending);
    if (owns(id)) return failPurchase(id, PurchaseFailureReason::DuplicateTransaction);
    asking_ = id;
    askedAt_ = runtime_.clock().unscaledTimeExact();
    Log::info("purchases: asking to confirm \"{}\" for {}", ours->metadata.localizedTitle,
              ours->metadata.localizedPriceString.empty() ? "an unlisted price"
                                                          : ours->metadata.localizedPriceString);
    // Preset answers use the same confirm and cancel as the dialog, one queued step later.
    if (options_.answer == DesktopPurchasingOptions::Answer::Confirm)
        later([this] { confirm(); });
    else if (options_.answer == DesktopPurchasingOptions::Answer::Cancel)
        later([this] { cancel(); });
    refreshView();
}

// The delay keeps a press meant for something else from buying: with 0.5 s and a question asked at
// 20.0, confirming works from 20.5 on. Preset answers skip it. confirm tests this itself and does
// not rely on the dialog's button state.
bool DesktopPurchasing::confirmable() const {
    if (!asking_) return false;
    if (options_.answer != DesktopPurchasingOptions::Answer::Ask) return true;
    return runtime_.clock().unscaledTimeExact() - askedAt_ >= options_.confirmDelaySeconds;
}

bool DesktopPurchasing::confirm() {
    if (!confirmable()) return false;
    // The id is copied before reset destroys it, and the question is closed before paying, so a
    // second confirm returns false instead of paying twice.
    const std::string id = *asking_;
    asking_.reset();
    refreshView();
    pay(id);
    return true;
}

bool DesktopPurchasing::cancel() {
    if (!asking_) return false;
    const std::string id = *asking_;
    asking_.reset();
    refreshView();
    failPurchase(id, PurchaseFailureReason::UserCancelled);
    return true;
}

// The ledger records the payment before transactions_ or the game learns of it, so a run that
// stops afterwards leaves a Paid entry for the next start to deliver. An empty id counts as not
// recorded, and the purchase fails.
void DesktopPurchasing::pay(const std::string& product) {
    const Product* p = products_.withID(product);
    if (!p) return;
    const std::string id = ledger_->recordPaid(product, p->definition.type);
    if (id.empty()) return failPurchase(product, PurchaseFailureReason::Unknown);
    transactions_.push_back({id, product, p->definition.type, PurchaseLedger::State::Paid});
    Log::info("purchases: \"{}\" paid (transaction {})", product, id);
    later([this, id] { deliver(id, false); });
}

// The pointer holds only until pay next appends to transactions_.
PurchaseLedger::Transaction* DesktopPurchasing::find(const std::string& transaction) {
    for (PurchaseLedger::Transaction& t : transactions_)
        if (t.id == transaction) return &t;
    return nullptr;
}

// Hands one transaction to the game and finishes it once the grant is saved. again is true when an
// owned product is restored; it skips the receipt check, so the game is asked to grant even if a
// receipt exists.
void DesktopPurchasing::deliver(const std::string& transaction, bool again) {
    const PurchaseLedger::Transaction* t = find(transaction);
    if (!t) return;
    StoreListener* listener = listener_.get();
    if (!listener) {
        waiting_.emplace_back(transaction, again);
        return;
    }
    Product* product = products_.withID(t->product);
    if (!product) {
        Log::info("purchases: \"{}\" (transaction {}) waits: the game did not register that product",
                  t->product, transaction);
        return;
    }
    KeyValueStore& prefs = runtime_.prefs();
    if (!again && prefs.hasReceipt(transaction)) {
        // The game stopped after the grant and before the ledger heard of it.
        Log::info("purchases: \"{}\" (transaction {}) was granted before; the ledger is told now", t->product,
                  transaction);
        return finish(transaction);
    }
    product->transactionID = transaction;
    std::optional<PurchaseProcessingResult> result;
    // The grant and its receipt share one transaction of the saved data: a game stopped before its
    // commit has neither (the ledger still says paid, so it comes again), and once it committed the
    // receipt keeps any later delivery from granting it twice.
    const bool saved = prefs.transaction([&] {
        result = listener->ProcessPurchase({*product});
        if (result == PurchaseProcessingResult::Complete) prefs.addReceipt(transaction);
    });
    // An empty result means the callback never ran, so nothing was granted and trying again cannot
    // grant twice. A result with saved false means the game did run its grant but the commit
    // failed.
    if (!result) {
        Log::info("purchases: the saved data is busy; \"{}\" is delivered a little later",
                  product->definition.id);
        later([this, transaction, again] { deliver(transaction, again); }, kBusyRetryFrames);
        return;
    }
    if (*result == PurchaseProcessingResult::Pending) {
        // A new purchase stays Paid without a receipt until confirmPendingPurchase, and meanwhile
        // hasUnfinished keeps the product from being bought again.
        pendingByProduct_[product->definition.id] = transaction;
        return;
    }
    if (!saved) {
        Log::error(
            "purchases: the grant of \"{}\" (transaction {}) was not saved; it comes again at the next start",
            product->definition.id, transaction);
        return;
    }
    finish(transaction);
}

// The ledger is marked before a consumable's receipt is removed. In the opposite order, a stop
// between the two would leave a Paid entry without a receipt, and the next start would grant it
// twice. A restored product that is already Finished returns early, with no second ledger write.
void DesktopPurchasing::finish(const std::string& transaction) {
    PurchaseLedger::Transaction* t = find(transaction);
    if (!t || t->state == PurchaseLedger::State::Finished) return;
    // Should this fail, the entry stays paid and its receipt keeps the next delivery from granting.
    if (!ledger_->finish(transaction)) return;
    t->state = PurchaseLedger::State::Finished;
    // A consumable is never delivered once finished; an owned product's receipt stays, so that
    // initialisation does not deliver it again to the same saved data.
    if (!owned(t->type)) runtime_.prefs().removeReceipt(transaction);
}

// Completes a purchase that ProcessPurchase answered with Pending; without such an entry it does
// nothing. The receipt has to be committed before finish tells the ledger, the same order as in
// deliver.
void DesktopPurchasing::confirmPendingPurchase(Product& product) {
    const auto it = pendingByProduct_.find(product.definition.id);
    if (it == pendingByProduct_.end()) return;
    const std::string transaction = it->second;
    pendingByProduct_.erase(it);
    if (runtime_.prefs().transaction([&] { runtime_.prefs().addReceipt(transaction); })) finish(transaction);
}

// initialized_ is read when the queued call runs, so a restore asked for right after initialize
// still finds the store open if start succeeded. Deliveries are made directly, ahead of done; one
// postponed for busy data or a missing listener is not waited for.
void DesktopPurchasing::restoreTransactions(std::function<void(bool)> done) {
    later([this, done = std::move(done)] {
        if (!initialized_) {
            if (done) done(false);
            return;
        }
        Log::info("purchases: restoring what this account owns");
        for (const PurchaseLedger::Transaction& t : transactions_)
            if (owned(t.type)) deliver(t.id, true);
        if (done) done(true);
    });
}

// Without a phrase table the key itself is shown, so keys have to be readable text.
std::string DesktopPurchasing::phrase(const std::string& key) const {
    const PhraseTable* phrases = runtime_.system<PhraseTable>();
    return phrases ? phrases->translate(key) : key;
}

// Builds the dialog's whole state afresh from asking_, so closing the question is enough to hide
// it. Preset answers never show it.
void DesktopPurchasing::refreshView() {
    if (!view_) return;
    PurchaseDialogScreen s;
    s.shown = asking_.has_value() && options_.answer == DesktopPurchasingOptions::Answer::Ask;
    if (s.shown) {
        const Product* p = products_.withID(*asking_);
        s.heading = phrase("Confirm purchase");
        s.product = p ? p->metadata.localizedTitle : *asking_;
        s.price = p ? p->metadata.localizedPriceString : "";
        s.confirmCaption = phrase("Buy");
        s.cancelCaption = phrase("Cancel");
        s.confirmable = confirmable();
    }
    view_->show(s);
}
