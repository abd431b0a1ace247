#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/services/Purchasing.h"

#include <string>
#include <vector>

class Scene;

// One product of the catalogue the menu scene sets.
struct InAppItem {
    enum class IAP_Type { Consumable = 0, Non_Consumable = 1, Subscription = 2 };

    std::string IAP_Title;  // written to the log on purchase
    IAP_Type Type = IAP_Type::Consumable;
    std::string IAP_ID;      // the store's product identifier
    float IAP_Price = 0;     // for display only
    int Rewarded_Coins = 0;  // for display only: the grant table decides what a pack gives

    void describe(Fields& f);
};

inline const std::vector<std::string>& enumNames(InAppItem::IAP_Type) {
    static const std::vector<std::string> names{"Consumable", "Non_Consumable", "Subscription"};
    return names;
}

// Sells the coin packs and the remove-ads unlock for real money: registers the catalogue with the
// purchasing service once per launch, starts purchases for the store buttons and grants what the
// service reports bought.
class InAppPurchases : public Behaviour, public StoreListener {
public:
    static inline const std::string SKU_PURCHASE_CONSUMABLE_COINS_500 = "com.rozuzoriru.vantrel.500coins";
    static inline const std::string SKU_PURCHASE_CONSUMABLE_COINS_1500 = "com.rozuzoriru.vantrel.1500coins";
    static inline const std::string SKU_PURCHASE_CONSUMABLE_COINS_2500 = "com.rozuzoriru.vantrel.2500coins";
    static inline const std::string SKU_PURCHASE_NONCONSUMABLE_COINS_REMOVEADS =
        "com.rozuzoriru.vantrel.removeads";

    static inline Ref<InAppPurchases> instance;
    // The service's handles, set when initialisation succeeds; they stay for the launch (the runtime's
    // life), so a later visit of the menu does not register again.
    static inline StoreController* m_StoreController = nullptr;
    static inline ExtensionProvider* m_StoreExtensionProvider = nullptr;

    std::vector<InAppItem> In_App_items;
    Ref<GameObject> RemoveAds;  // kept for the scene; not used

    void describe(Fields& f) override;
    void start() override;

    // The scene's component, looked up on the first request.
    static InAppPurchases* Instance(Scene& scene);

    // A store button: buys catalogue entry `itemNo`.
    void BuyItem(int itemNo);
    void BuyProductID(const std::string& productId);
    void RestorePurchases();
    bool IsInitialized() const;
    void InitializePurchasing();

    void OnInitialized(StoreController& controller, ExtensionProvider& extensions) override;
    void OnInitializeFailed(InitializationFailureReason reason) override;
    PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) override;
    void OnPurchaseFailed(Product& product, PurchaseFailureReason reason) override;

private:
    void grant(const std::string& iapId);
};
