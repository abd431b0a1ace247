/*
 * Turns failure reasons into names for logging and fills the two product lists: the builder's
 * plain definitions and the collection's live products.
 */
#include "platform/services/Purchasing.h"

const char* reasonName(InitializationFailureReason reason) {
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable:
            return "NoProductsAvailable";
        case InitializationFailureReason::AppNotKnown:
            return "AppNotKnown";
    }
    // Reached only for a value outside the enumerators; with no default case, a compiler can warn
    // when a new enumerator has no name here.
    return "Unknown";
}

const char* reasonName(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable:
            return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending:
            return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case PurchaseFailureReason::SignatureInvalid:
            return "SignatureInvalid";
        case PurchaseFailureReason::UserCancelled:
            return "UserCancelled";
        case PurchaseFailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case PurchaseFailureReason::DuplicateTransaction:
            return "DuplicateTransaction";
        case PurchaseFailureReason::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

// Searches in the order of adding, so when an id was added twice the first product is found.
Product* ProductCollection::withID(const std::string& id) const {
    for (const auto& product : products_)
        if (product->definition.id == id) return product.get();
    return nullptr;
}

Product& ProductCollection::add(ProductDefinition definition) {
    auto product = std::make_unique<Product>();
    product->definition = std::move(definition);
    // The vector holds pointers, so the returned reference stays valid when later additions move
    // its elements.
    products_.push_back(std::move(product));
    return *products_.back();
}

ConfigurationBuilder& ConfigurationBuilder::addProduct(const std::string& id, ProductType type) {
    // The id goes in twice, as the game's and as the store's identifier.
    products_.push_back({id, id, type});
    return *this;
}
