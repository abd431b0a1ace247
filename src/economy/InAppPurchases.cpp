/*
 * Sells the catalogue through the purchasing service and credits what was bought. start()
 * registers the products, and the service answers through OnInitialized(), whose two handles open
 * the way for BuyProductID() and RestorePurchases(). A purchase is only started there; the coins
 * or the unlock are written to the key-value store when the service calls ProcessPurchase(). The
 * handles are static and outlast the component, so a later component takes over as listener
 * instead of registering again.
 */
#include "economy/InAppPurchases.h"

#include "economy/Coins.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/Application.h"
#include "platform/services/KeyValueStore.h"

namespace {

constexpr const char* kCoinsKey = "CoinsController";
constexpr const char* kRemoveAdsKey = "RemoveAds";

// The handles belong to the runtime whose service made them: when it ends (a test, a restart in
// place), the next one starts uninitialised instead of holding handles into a service that is gone.
class PurchaseHandlesLifetime : public RuntimeSystem {
public:
    ~PurchaseHandlesLifetime() override {
        InAppPurchases::m_StoreController = nullptr;
        InAppPurchases::m_StoreExtensionProvider = nullptr;
    }
};

// One row of the grant table. The id refers to one of the static SKU strings, which outlive the
// table.
struct Grant {
    const std::string& id;
    int coins;  // 0: the remove-ads unlock
};

}  // namespace

void InAppItem::describe(Fields& f) {
    f("IAP_Title", IAP_Title)("Type", Type)("IAP_ID", IAP_ID)("IAP_Price", IAP_Price)("Rewarded_Coins",
                                                                                      Rewarded_Coins);
}

void InAppPurchases::describe(Fields& f) {
    f("In_App_items", In_App_items)("RemoveAds", RemoveAds);
    f.handler("BuyItem", &InAppPurchases::BuyItem)
        .handler("BuyProductID", &InAppPurchases::BuyProductID)
        .handler("RestorePurchases", &InAppPurchases::RestorePurchases);
}

InAppPurchases* InAppPurchases::Instance(Scene& scene) {
    if (!instance)
        if (InAppPurchases* found = scene.findObjectOfType<InAppPurchases>(true)) instance = refTo(found);
    return instance.get();
}

void InAppPurchases::start() {
    KeyValueStore& store = prefs();
    // Written only when absent, so an unlock already stored as 1 survives later starts.
    if (!store.hasKey(kRemoveAdsKey)) store.setInt(kRemoveAdsKey, 0);
    // The handles are static while the listener is one component, so a new component has to put
    // itself in the earlier one's place to receive the purchase results.
    if (m_StoreController) {
        // Initialised on an earlier visit: only the callbacks come here now.
        if (Purchasing* service = runtime().system<Purchasing>())
            service->setListener(Ref<StoreListener>(refTo(this)));
        return;
    }
    InitializePurchasing();
}

// Both handles are needed: buying goes through the controller, restoring through the extension
// provider.
bool InAppPurchases::IsInitialized() const { return m_StoreController && m_StoreExtensionProvider; }

void InAppPurchases::InitializePurchasing() {
    if (IsInitialized()) return;
    Purchasing* service = runtime().system<Purchasing>();
    if (!service) {
        Log::info("InAppPurchases: no purchasing service in this run; nothing can be bought");
        return;
    }
    ConfigurationBuilder builder;
    for (const InAppItem& item : In_App_items) {
        switch (item.Type) {
            case InAppItem::IAP_Type::Consumable:
                Log::info("consumable : {}", item.IAP_ID);
                builder.addProduct(item.IAP_ID, ProductType::Consumable);
                break;
            case InAppItem::IAP_Type::Non_Consumable:
                Log::info("non-consumable : {}", item.IAP_ID);
                builder.addProduct(item.IAP_ID, ProductType::NonConsumable);
                break;
            case InAppItem::IAP_Type::Subscription:
                Log::info("subscription : {}", item.IAP_ID);
                builder.addProduct(item.IAP_ID, ProductType::Subscription);
                break;
        }
    }
    // Added once per runtime, and before initialize(), so the clean-up is already in place when
    // OnInitialized() stores the handles.
    if (!runtime().system<PurchaseHandlesLifetime>())
        runtime().addSystem(std::make_unique<PurchaseHandlesLifetime>());
    service->initialize(Ref<StoreListener>(refTo(this)), builder);
}

void InAppPurchases::BuyItem(int itemNo) {
    // The number comes from a button set in the scene, so it is checked against the catalogue:
    // with four entries 0 to 3 are accepted.
    if (itemNo < 0 || itemNo >= static_cast<int>(In_App_items.size())) {
        Log::info("InAppPurchases: no catalogue entry {} (the catalogue holds {}); nothing is bought", itemNo,
                  In_App_items.size());
        return;
    }
    const std::string& id = In_App_items[static_cast<std::size_t>(itemNo)].IAP_ID;
    Log::info("{}", id);
    BuyProductID(id);
}

void InAppPurchases::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        Log::info("BuyProductID FAIL. Not initialized.");
        return;
    }
    // The product is looked up in the service's list, not in In_App_items, so an id in the
    // catalogue can still be unknown or unavailable here.
    Product* product = m_StoreController->products().withID(productId);
    if (!product || !product->availableToPurchase) {
        Log::info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
            "purchase");
        return;
    }
    Log::info("Purchasing product asychronously: '{}'", product->definition.id);
    // This only starts the purchase. The outcome comes later through ProcessPurchase() or
    // OnPurchaseFailed(), so nothing may be credited at this point.
    m_StoreController->initiatePurchase(*product);
}

void InAppPurchases::RestorePurchases() {
    if (!IsInitialized()) {
        Log::info("RestorePurchases FAIL. Not initialized.");
        return;
    }
    const Application* app = runtime().system<Application>();
    // Without an Application system the name is "Unknown", which fails the platform test below, so
    // the Apple extension is not reached.
    const std::string platform = app ? app->platformName() : std::string("Unknown");
    if (platform != "iOS" && platform != "Mac OS X") {
        Log::info("RestorePurchases FAIL. Not supported on this platform. Current = {}", platform);
        return;
    }
    Log::info("RestorePurchases started ...");
    // The callback only logs the result; it credits nothing itself. It captures nothing either, so
    // it does not depend on this component still being alive when it runs.
    m_StoreExtensionProvider->appleExtensions().restoreTransactions([](bool result) {
        Log::info(
            "RestorePurchases continuing: {}. If no further messages, no purchases available to restore.",
            result ? "True" : "False");
    });
}

void InAppPurchases::OnInitialized(StoreController& controller, ExtensionProvider& extensions) {
    Log::info("OnInitialized: PASS");
    // The addresses are kept but not owned: the service's objects must outlive them, and
    // PurchaseHandlesLifetime clears them when the runtime ends. From here on IsInitialized() is
    // true.
    m_StoreController = &controller;
    m_StoreExtensionProvider = &extensions;
}

void InAppPurchases::OnInitializeFailed(InitializationFailureReason reason) {
    Log::info("OnInitializeFailed InitializationFailureReason:{}", reasonName(reason));
}

PurchaseProcessingResult InAppPurchases::ProcessPurchase(const PurchaseEventArgs& args) {
    const std::string& id = args.purchasedProduct.definition.id;
    const InAppItem* match = nullptr;
    // A purchase has to pass two lists: the catalogue here, then the SKU table in grant(). With a
    // duplicate id the first catalogue entry is taken, which affects only the title in the log.
    for (const InAppItem& item : In_App_items)
        if (item.IAP_ID == id) {
            match = &item;
            break;
        }
    KeyValueStore& store = prefs();
    if (match) {
        Log::info("*** Purchased + + + + + +  + : {}", match->IAP_Title);
        Log::info("***  + + + + + +  + : {}", id);
        grant(match->IAP_ID);
        store.save();
    } else {
        Log::info("Purchase: FAIL. Unrecognized product: '{}'", id);
    }
    store.save();
    return PurchaseProcessingResult::Complete;
}

void InAppPurchases::grant(const std::string& iapId) {
    // The amounts are fixed here by SKU, so a new coin pack needs a row as well as a catalogue
    // entry. An id without a row changes nothing.
    const Grant table[] = {{SKU_PURCHASE_CONSUMABLE_COINS_500, 500},
                           {SKU_PURCHASE_CONSUMABLE_COINS_1500, 1500},
                           {SKU_PURCHASE_CONSUMABLE_COINS_2500, 2500},
                           {SKU_PURCHASE_NONCONSUMABLE_COINS_REMOVEADS, 0}};
    KeyValueStore& store = prefs();
    for (const Grant& g : table) {
        if (g.id != iapId) continue;
        // A coin pack adds to the stored balance: 200 coins and the 500 pack give 700, and a sum
        // beyond the 32-bit limit stays at that limit. A row with 0 coins sets the remove-ads flag
        // instead, so granting it twice has no further effect.
        if (g.coins > 0)
            store.setInt(kCoinsKey, economy::addedCoins(store.getInt(kCoinsKey, 0), g.coins));
        else
            store.setInt(kRemoveAdsKey, 1);
        return;
    }
}

void InAppPurchases::OnPurchaseFailed(Product& product, PurchaseFailureReason reason) {
    // A failed purchase leaves the store untouched, since nothing was credited when it started.
    Log::info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
              product.definition.storeSpecificId, reasonName(reason));
}
