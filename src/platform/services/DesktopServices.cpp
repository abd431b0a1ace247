/*
 * Turns one set of options into the settings of each desktop service and gives the finished
 * services to the runtime, which owns them from then on. The content folder fills what the options
 * leave empty: phrases, ad cards and the ledger-independent price list come from files under it.
 * The saved data must be ready before the call, because the starting language is read from it
 * here. Several services keep a reference to the runtime, so it has to outlive them.
 */
#include "platform/services/DesktopServices.h"

#include "platform/core/Runtime.h"
#include "platform/services/CurlWebText.h"
#include "platform/services/DesktopApplication.h"
#include "platform/services/HouseAdCards.h"
#include "platform/services/JsonLinesAnalytics.h"
#include "platform/services/JsonPhraseTable.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/UiSystem.h"

void addDesktopServices(Runtime& runtime, const DesktopServiceOptions& options) {
    const Assets& assets = runtime.assets();
    const std::filesystem::path phraseFolder =
        options.phraseFolder.empty() ? assets.root() / "i18n" : options.phraseFolder;
    auto phrases = JsonPhraseTable::fromFolder(
        phraseFolder, [&assets](const std::filesystem::path& file) { return assets.displayPath(file); });
    // Hooked up before the saved language is applied below, so a change made there can already
    // reach the UI. The callback holds a plain pointer, so the UI system must live as long as the
    // table can call it.
    if (UiSystem* ui = runtime.system<UiSystem>()) {
        // Texts without a language of their own are shaped in the player's language.
        phrases->languageChanged = [ui](const std::string& name) { ui->setLanguage(name); };
    }
    // The scenes before the menu (the splash) show the player's language too.
    if (runtime.prefs().hasKey(options.languageKey))
        phrases->setCurrentLanguage(
            runtime.prefs().getString(options.languageKey, JsonPhraseTable::kEnglish));
    // The table is moved away here, so anything that sets it up has to come before this line.
    runtime.addSystem<PhraseTable>(std::move(phrases));

    HouseAdsOptions ads;
    ads.adFreeKey = options.adFreeKey;
    ads.rewardedSeconds = options.rewardedSeconds;
    ads.rewardedCooldownSeconds = options.rewardedCooldownSeconds;
    ads.closeDelaySeconds = options.interstitialCloseSeconds;
    ads.drawn = !options.headless;
    // Cards given in the options replace the file entirely; the two lists are not merged.
    ads.cards = options.adCards.empty() ? loadHouseAdCards(assets, assets.root() / "ads" / "cards.json")
                                        : options.adCards;
    runtime.addSystem<AdService>(std::make_unique<HouseAds>(runtime, std::move(ads)));

    runtime.addSystem<Analytics>(
        std::make_unique<JsonLinesAnalytics>(runtime.prefs(), options.dataDir, options.consentKey));
    // Headless, no one sits at a screen to read a browser: the link only goes to the log.
    DesktopSystemHooks hooks;
    // With a screen the hook stays as it was default-built.
    if (options.headless) hooks.openLink = DesktopApplication::logLink;
    runtime.addSystem<Application>(std::make_unique<DesktopApplication>(
        options.targetFrameRate, [&runtime] { runtime.quit(0); }, std::move(hooks)));
    runtime.addSystem<WebText>(std::make_unique<CurlWebText>());

    DesktopPurchasingOptions store;
    // A named ledger wins even when there is a data directory; with neither, the path stays empty.
    store.ledgerFile = !options.purchaseLedger.empty() ? options.purchaseLedger
                       : options.dataDir.empty()       ? std::filesystem::path()
                                                       : options.dataDir / PurchaseLedger::kFileName;
    store.answer = options.purchaseAnswer;
    store.offers = loadStoreOffers(assets, assets.root() / "store" / "offers.json");
    runtime.addSystem<Purchasing>(std::make_unique<DesktopPurchasing>(runtime, std::move(store)));
}
