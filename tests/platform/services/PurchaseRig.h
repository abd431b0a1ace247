/*
 * A test rig for the desktop store: a listener that grants purchases as a game would and notes
 * what it is told, and a launch that ties it to a scene context, a data folder and a ledger file.
 * A test builds a launch, calls initialize(), buys, and steps frames so that the store can answer.
 * Building a second launch on the same folder and ledger plays a restart, with balance and grants
 * carried over.
 */
#pragma once

#include "platform/services/DesktopPurchasing.h"
#include "platform/services/KeyValueStore.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace purchase_rig {

inline const std::string kCoins500 = "com.rozuzoriru.vantrel.500coins";
inline const std::string kCoins1500 = "com.rozuzoriru.vantrel.1500coins";
inline const std::string kCoins2500 = "com.rozuzoriru.vantrel.2500coins";
inline const std::string kRemoveAds = "com.rozuzoriru.vantrel.removeads";

// Zero for a product that is not a coin pack, which makes the caller skip the balance.
inline int packCoins(const std::string& id) {
    return id == kCoins500 ? 500 : id == kCoins1500 ? 1500 : id == kCoins2500 ? 2500 : 0;
}

// Grants as the game does (reads the balance, writes it back increased, saves), and counts each
// transaction's grants under "Grants.<transaction>", so a test can see one granted twice.
class GrantingListener : public StoreListener {
public:
    explicit GrantingListener(KeyValueStore& prefs) : prefs_(prefs) {}
    // Clears the flag shared with the references handed out by ref(). The flag is held by a shared
    // pointer, so it can still be read after the listener is gone.
    ~GrantingListener() override { life_->alive = false; }

    // "initialized", "init failed <reason>", "process <id>", "failed <id> <reason>", in order.
    std::vector<std::string> calls;
    std::vector<int> frames;  // the frame each call came in (set by the test through `frame`)
    int frame = 0;
    // What ProcessPurchase replies. With Pending the call is recorded but nothing is granted, so a
    // test can hold a purchase open and switch to Complete later.
    PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
    StoreController* controller = nullptr;
    ExtensionProvider* extensions = nullptr;

    Ref<StoreListener> ref() { return Ref<StoreListener>(this, life_); }
    void clear() {
        calls.clear();
        frames.clear();
    }

    void OnInitialized(StoreController& c, ExtensionProvider& e) override {
        controller = &c;
        extensions = &e;
        record("initialized");
    }
    void OnInitializeFailed(InitializationFailureReason reason) override {
        record(std::string("init failed ") + reasonName(reason));
    }
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override {
        const Product& p = args.purchasedProduct;
        record("process " + p.definition.id);
        if (answer == PurchaseProcessingResult::Pending) return answer;
        // From a balance of 1000, the 1500 pack writes 2500. Granting the same transaction twice
        // would give 4000 and a "Grants." count of 2.
        if (const int coins = packCoins(p.definition.id))
            prefs_.setInt("CoinsController", prefs_.getInt("CoinsController") + coins);
        if (p.definition.id == kRemoveAds) prefs_.setInt("RemoveAds", 1);
        const std::string grants = "Grants." + p.transactionID;
        prefs_.setInt(grants, prefs_.getInt(grants) + 1);
        prefs_.save();
        return answer;
    }
    void OnPurchaseFailed(Product& product, PurchaseFailureReason reason) override {
        record("failed " + product.definition.id + " " + reasonName(reason));
    }

private:
    // Both lists grow together, so frames[i] belongs to calls[i].
    void record(std::string call) {
        calls.push_back(std::move(call));
        frames.push_back(frame);
    }
    KeyValueStore& prefs_;
    LivenessToken life_ = std::make_shared<Liveness>();
};

// One launch of the game with the desktop store on prefs.db in `dataDir` and the ledger `ledger`.
struct Launch {
    // Declared before the listener, so it is destroyed after it: the listener holds a reference to
    // the prefs inside this context.
    std::unique_ptr<SceneTestContext> ctx;
    // Owned by the runtime inside ctx; valid as long as that lives.
    DesktopPurchasing* store = nullptr;
    std::unique_ptr<GrantingListener> listener;

    Launch(const std::filesystem::path& dataDir, const std::filesystem::path& ledger,
           DesktopPurchasingOptions options = {}) {
        SceneTestContext::Setup setup;
        setup.dataDir = dataDir;
        ctx = std::make_unique<SceneTestContext>(setup);
        options.ledgerFile = ledger;
        // Applies only when the test names no offers. The 500 and 2500 packs then have none,
        // though initialize() still registers them.
        if (options.offers.empty())
            options.offers = {{kCoins1500, "1500 Coins", "1.99 USD"}, {kRemoveAds, "Remove Ads", "1.99 USD"}};
        store = static_cast<DesktopPurchasing*>(&ctx->runtime().addSystem<Purchasing>(
            std::make_unique<DesktopPurchasing>(ctx->runtime(), options)));
        ctx->loadJson(R"({"scene": "StoreTest", "objects": [{"id": "a", "name": "Thing"}]})");
        listener = std::make_unique<GrantingListener>(ctx->prefs());
        // The starting balance is written on the first launch alone; a later one on the same
        // folder keeps what was earned.
        if (!ctx->prefs().hasKey("CoinsController")) ctx->prefs().setInt("CoinsController", 1000);
    }

    KeyValueStore& prefs() { return ctx->prefs(); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Counted before the frame runs, so calls made during the first step are recorded as
            // frame 1.
            ++listener->frame;
            ctx->step();
        }
    }
    // Registers the four products and runs the frames until the store answered.
    void initialize() {
        ConfigurationBuilder c;
        for (const std::string& id : {kCoins500, kCoins1500, kCoins2500})
            c.addProduct(id, ProductType::Consumable);
        c.addProduct(kRemoveAds, ProductType::NonConsumable);
        store->initialize(listener->ref(), c);
        step(2);
    }
    void buy(const std::string& id) {
        Product* p = store->products().withID(id);
        // An unknown id fails the test and leaves this method without buying; the calling test
        // goes on.
        ASSERT_TRUE(p) << id;
        store->initiatePurchase(*p);
    }
    int count(const std::string& call) const {
        int n = 0;
        // Compares the whole text of a call, product id and reason included, so "process" alone
        // matches nothing.
        for (const std::string& c : listener->calls) n += c == call;
        return n;
    }
};

}  // namespace purchase_rig
