#pragma once

#include "platform/services/Purchasing.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// A purchasing service whose every callback the test fires by hand. It is its own controller and
// extension provider, so `&double == &controller` holds for what `OnInitialized` handed over.
class ScriptedPurchasing : public Purchasing,
                           public StoreController,
                           public ExtensionProvider,
                           public AppleExtensions {
public:
    // "initialize", "purchase <id>", "confirm <id>", "restore", in order.
    std::vector<std::string> calls;
    // What the last `initialize` registered.
    std::vector<ProductDefinition> registered;
    // Products `succeedInitialization` makes unavailable to purchase.
    std::set<std::string> unavailable;
    // What each `ProcessPurchase` answered, in order.
    std::vector<PurchaseProcessingResult> answers;

    void initialize(Ref<StoreListener> listener, const ConfigurationBuilder& configuration) override {
        calls.push_back("initialize");
        listener_ = listener;
        registered = configuration.products();
    }
    void setListener(Ref<StoreListener> listener) override { listener_ = listener; }
    StoreListener* listener() const { return listener_.get(); }

    ProductCollection& products() override { return products_; }
    void initiatePurchase(Product& product) override { calls.push_back("purchase " + product.definition.id); }
    void confirmPendingPurchase(Product& product) override {
        calls.push_back("confirm " + product.definition.id);
    }
    AppleExtensions& appleExtensions() override { return *this; }
    void restoreTransactions(std::function<void(bool)> done) override {
        calls.push_back("restore");
        restoreDone_ = std::move(done);
    }

    // The store answers initialisation: every registered product is listed (available unless named
    // in `unavailable`) and the listener is told.
    void succeedInitialization() {
        for (const ProductDefinition& d : registered) {
            Product* p = products_.withID(d.id);
            if (!p) p = &products_.add(d);
            p->availableToPurchase = !unavailable.count(d.id);
            p->metadata.localizedTitle = d.id;
        }
        if (StoreListener* l = listener()) l->OnInitialized(*this, *this);
    }
    void failInitialization(InitializationFailureReason reason) {
        if (StoreListener* l = listener()) l->OnInitializeFailed(reason);
    }
    // The store completed a purchase of product `id` (registered or not): delivers it to
    // `ProcessPurchase`; Pending when no listener is set.
    PurchaseProcessingResult completePurchase(const std::string& id, const std::string& transaction = "t1") {
        Product& p = product(id);
        p.transactionID = transaction;
        StoreListener* l = listener();
        const PurchaseProcessingResult r = l ? l->ProcessPurchase({p}) : PurchaseProcessingResult::Pending;
        answers.push_back(r);
        return r;
    }
    void failPurchase(const std::string& id, PurchaseFailureReason reason) {
        if (StoreListener* l = listener()) l->OnPurchaseFailed(product(id), reason);
    }
    // Ends the pending restore request; false when none was asked for.
    bool finishRestore(bool succeeded) {
        if (!restoreDone_) return false;
        auto done = std::move(restoreDone_);
        restoreDone_ = nullptr;
        done(succeeded);
        return true;
    }

private:
    Product& product(const std::string& id) {
        if (Product* p = products_.withID(id)) return *p;
        return products_.add({id, id, ProductType::Consumable});
    }

    Ref<StoreListener> listener_;
    ProductCollection products_;
    std::function<void(bool)> restoreDone_;
};
