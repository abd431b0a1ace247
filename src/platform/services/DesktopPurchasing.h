#pragma once

#include "platform/services/PurchaseLedger.h"
#include "platform/services/Purchasing.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Assets;
class PurchaseDialogView;
class Runtime;

// How the desktop store lists a product.
struct StoreOffer {
    std::string id;
    std::string title;
    std::string price;  // as shown ("0.99 USD")
};

// The store's price list (assets/store/offers.json); empty when there is none or it is bad (logged).
std::vector<StoreOffer> loadStoreOffers(const Assets& assets, const std::filesystem::path& file);

struct DesktopPurchasingOptions {
    // The account's ledger; kept apart from the saved data (PurchaseLedger).
    std::filesystem::path ledgerFile;
    // Who answers the confirmation: the player (Ask), or, for scripted runs, always yes or always no.
    enum class Answer { Ask, Confirm, Cancel };
    Answer answer = Answer::Ask;
    float confirmDelaySeconds = 0.5f;   // real seconds before the confirm button takes presses
    std::vector<StoreOffer> offers;     // titles and prices; a product not listed sells under its id
    std::set<std::string> unavailable;  // products the store does not sell
    bool drawn = true;                  // false: no confirmation widgets (the answer comes by call)
};

// A local store standing in for a phone's. A purchase asks the player to confirm it in a card that
// names the product and its price; a confirmed one is recorded as paid in the ledger and delivered to
// the listener at a later frame. The listener's `ProcessPurchase` runs inside one transaction of the
// saved data that also writes a receipt for it, so the grant and its receipt land together; only then
// is the ledger's entry marked granted. A payment whose grant did not land is delivered again at the
// next initialisation; one whose receipt is found is only marked granted, never granted twice.
// Non-consumables are delivered again at initialisation to saved data that holds no receipt for them
// (a fresh data folder, as a phone store restores them), and by `restoreTransactions`.
class DesktopPurchasing : public Purchasing,
                          public StoreController,
                          public ExtensionProvider,
                          public AppleExtensions {
public:
    // Every phrase key the confirmation shows; a product shows its title, a phrase key as well.
    static constexpr const char* kPhraseKeys[] = {"Confirm purchase", "Buy", "Cancel"};

    DesktopPurchasing(Runtime& runtime, DesktopPurchasingOptions options);
    ~DesktopPurchasing() override;

    void initialize(Ref<StoreListener> listener, const ConfigurationBuilder& configuration) override;
    void setListener(Ref<StoreListener> listener) override;
    ProductCollection& products() override { return products_; }
    void initiatePurchase(Product& product) override;
    void confirmPendingPurchase(Product& product) override;
    AppleExtensions& appleExtensions() override { return *this; }
    void restoreTransactions(std::function<void(bool)> done) override;

    void beginFrame() override { ++frame_; }
    // The back key cancels the confirmation, as it closes a phone store's purchase sheet; the game
    // under the card does not see the press.
    void beforeUpdate(float interpolation) override;
    void endFrame() override;

    bool initialized() const { return initialized_; }
    // The product the confirmation asks about, while it shows.
    const std::optional<std::string>& asking() const { return asking_; }
    bool confirmable() const;
    // The confirmation's buttons: false (and nothing happens) when it does not show, or, for confirm,
    // before the delay has passed.
    bool confirm();
    bool cancel();
    PurchaseLedger* ledger() const { return ledger_.get(); }
    const PurchaseDialogView* view() const { return view_.get(); }
    const DesktopPurchasingOptions& options() const { return options_; }

private:
    void later(std::function<void()> run, long frames = 1);
    void start();
    void failPurchase(const std::string& product, PurchaseFailureReason reason);
    void pay(const std::string& product);
    // `again`: also when a receipt says it was granted (a restore).
    void deliver(const std::string& transaction, bool again);
    void finish(const std::string& transaction);
    PurchaseLedger::Transaction* find(const std::string& transaction);
    bool hasUnfinished(const std::string& product) const;
    bool owns(const std::string& product) const;
    std::string phrase(const std::string& key) const;
    void refreshView();

    Runtime& runtime_;
    DesktopPurchasingOptions options_;
    std::unique_ptr<PurchaseDialogView> view_;
    Ref<StoreListener> listener_;
    ConfigurationBuilder configuration_;
    ProductCollection products_;
    std::unique_ptr<PurchaseLedger> ledger_;
    std::vector<PurchaseLedger::Transaction> transactions_;  // what the ledger holds
    bool initializing_ = false, initialized_ = false;
    std::optional<std::string> asking_;
    double askedAt_ = 0;                                   // real seconds
    std::map<std::string, std::string> pendingByProduct_;  // answered Pending: product -> transaction
    std::vector<std::pair<std::string, bool>> waiting_;    // for a listener: transaction, again

    struct Due {
        long frame;
        std::function<void()> run;
    };
    std::vector<Due> due_;
    long frame_ = 0;
};
