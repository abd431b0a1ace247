#pragma once

#include "platform/core/Ref.h"
#include "platform/core/RuntimeSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The in-app purchasing service: the game registers its products, starts purchases and is called
// back on the main thread, always at a later frame than the call that caused it. A purchase the store
// completed is handed to the listener's `ProcessPurchase` until the listener answers `Complete`,
// across restarts too, so nothing paid is lost.

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailureReason {
    PurchasingUnavailable,
    ExistingPurchasePending,
    ProductUnavailable,
    SignatureInvalid,
    UserCancelled,
    PaymentDeclined,
    DuplicateTransaction,
    Unknown,
};

// What the listener did with a delivered purchase: `Complete` lets the store finish the transaction
// (a consumable can then be bought again); `Pending` keeps it, to be confirmed later through
// `StoreController::confirmPendingPurchase` or delivered again at the next initialisation.
enum class PurchaseProcessingResult { Complete, Pending };

// The enumerator's name as the game logs it ("UserCancelled").
const char* reasonName(InitializationFailureReason reason);
const char* reasonName(PurchaseFailureReason reason);

struct ProductDefinition {
    std::string id;               // the game's identifier
    std::string storeSpecificId;  // the store's own identifier (the same as `id` on the desktop)
    ProductType type = ProductType::Consumable;
};

// What the store tells of a product once initialised.
struct ProductMetadata {
    std::string localizedTitle;
    std::string localizedPriceString;  // "0.99 USD"
};

struct Product {
    ProductDefinition definition;
    ProductMetadata metadata;
    bool availableToPurchase = false;
    // The transaction being delivered to `ProcessPurchase` (or failed); empty otherwise.
    std::string transactionID;
};

// The registered products; the addresses stay valid as long as the service lives.
class ProductCollection {
public:
    // The product with the game's identifier `id` (compared exactly); null when none.
    Product* withID(const std::string& id) const;
    const std::vector<std::unique_ptr<Product>>& all() const { return products_; }

    Product& add(ProductDefinition definition);

private:
    std::vector<std::unique_ptr<Product>> products_;
};

class StoreController {
public:
    virtual ~StoreController() = default;
    virtual ProductCollection& products() = 0;
    // Starts buying `product`; the outcome comes later through `ProcessPurchase` or `OnPurchaseFailed`.
    virtual void initiatePurchase(Product& product) = 0;
    // Finishes a purchase the listener answered `Pending` for.
    virtual void confirmPendingPurchase(Product& product) = 0;
};

// What only Apple's stores offer. It exists everywhere; the game calls it on Apple platforms only.
class AppleExtensions {
public:
    virtual ~AppleExtensions() = default;
    // Asks the store for every non-consumable bought on this account; each arrives through
    // `ProcessPurchase`, then `done` is called with whether the request succeeded.
    virtual void restoreTransactions(std::function<void(bool)> done) = 0;
};

class ExtensionProvider {
public:
    virtual ~ExtensionProvider() = default;
    virtual AppleExtensions& appleExtensions() = 0;
};

struct PurchaseEventArgs {
    Product& purchasedProduct;
};

// The game's side. Callbacks come on the main thread; the handles passed to `OnInitialized` live as
// long as the service.
class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized(StoreController& controller, ExtensionProvider& extensions) = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& args) = 0;
    virtual void OnPurchaseFailed(Product& product, PurchaseFailureReason reason) = 0;
};

// The products to register, made from the standard purchasing module with no extra modules.
class ConfigurationBuilder {
public:
    // The store-specific identifier is the same as `id`.
    ConfigurationBuilder& addProduct(const std::string& id, ProductType type);
    const std::vector<ProductDefinition>& products() const { return products_; }

private:
    std::vector<ProductDefinition> products_;
};

class Purchasing : public RuntimeSystem {
public:
    // Starts initialisation with `configuration`; `listener` hears the outcome at a later frame and
    // every callback after it. While initialising and once initialised, later calls are ignored;
    // after a failure a later call tries again.
    virtual void initialize(Ref<StoreListener> listener, const ConfigurationBuilder& configuration) = 0;

    // Hands the callbacks to another listener (a later visit of the scene whose listener started
    // initialisation). While the listener is gone (destroyed with its scene), purchases the store
    // completes wait, and are delivered as soon as a listener is set again.
    virtual void setListener(Ref<StoreListener> listener) = 0;
};
