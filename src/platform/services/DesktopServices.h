#pragma once

#include "platform/services/DesktopPurchasing.h"
#include "platform/services/HouseAds.h"

#include <filesystem>
#include <string>
#include <vector>

class Runtime;

// How the desktop services are set up for a run of the game.
struct DesktopServiceOptions {
    // Where analytics.jsonl is written; empty: nowhere (one line says so at the first event).
    std::filesystem::path dataDir;
    // The phrase folder, one <Name>.json per language; empty: i18n in the content folder.
    std::filesystem::path phraseFolder;
    std::string adFreeKey = "RemoveAds";      // store key: 1 shows no interstitial and no banner
    std::string consentKey = "ConsentValue";  // store key: 1 (declined) writes no analytics
    std::string languageKey = "Language";     // store key: the language the phrase table starts in
    float rewardedSeconds = 5;                // real seconds a rewarded video runs
    float rewardedCooldownSeconds = 0;        // real seconds after a video before the next is ready
    float interstitialCloseSeconds = 2;       // real seconds before an interstitial can be closed
    bool headless = true;                     // ads draw nothing and links are only logged
    std::vector<HouseAdCard> adCards;         // what the house ads advertise; empty: a plain card
    int targetFrameRate = 60;
    // The purchase ledger, which stands for the player's store account; empty: purchases.db in the
    // data directory. Naming another file lets a fresh data folder restore what that account owns.
    std::filesystem::path purchaseLedger;
    // Who answers the purchase confirmation (the player, or always yes or no for scripted runs).
    DesktopPurchasingOptions::Answer purchaseAnswer = DesktopPurchasingOptions::Answer::Ask;
};

// Adds the phrase table, the house ads, the analytics, the application, the text download and the
// store to the runtime under their interface types (PhraseTable, AdService, Analytics, Application,
// WebText, Purchasing). Call after
// the platform systems: the phrase table hands its language to the UI, if there is one.
void addDesktopServices(Runtime& runtime, const DesktopServiceOptions& options);
