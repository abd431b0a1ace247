/*
 * Installs the desktop services into a fresh scene runtime and checks what the runtime then gives
 * back. Services are looked up by interface type, and their effects are read from the disk, the
 * log and the scene. Each loop pass builds its own temporary folder and context, so nothing left
 * by one configuration can satisfy the checks of the next. Work that happens over frames needs a
 * step of the context before its result is read.
 */
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/DesktopServices.h"
#include "platform/services/HouseAdsView.h"
#include "platform/services/PhraseTable.h"
#include "platform/services/WebText.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

#include <fstream>

TEST(DesktopServices, AddsTheServicesUnderTheirInterfaces) {
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        TempDir data;
        SceneTestContext ctx;
        ctx.loadJson(R"({"objects": []})");
        addDesktopServices(ctx.runtime(), {.dataDir = data.path(), .headless = headless});
        Runtime& rt = ctx.runtime();
        ASSERT_TRUE(rt.system<PhraseTable>() && rt.system<AdService>() && rt.system<Analytics>() &&
                    rt.system<Application>() && rt.system<WebText>());

        rt.system<Analytics>()->designEvent("GamePlay");
        // The service is still alive when the file is opened, so the event must have reached the
        // disk by now and not just at shutdown.
        std::ifstream lines(data.path() / "analytics.jsonl");
        std::string line;
        EXPECT_TRUE(std::getline(lines, line)) << "analytics go to the data directory";

        EXPECT_EQ(rt.system<Application>()->targetFrameRate(), 60);
        {
            // Neither run starts a browser here: headless says so, and the window-less test has no display.
            LogCapture log;
            EXPECT_TRUE(rt.system<Application>()->openUrl("https://example.com/privacy"));
            EXPECT_TRUE(log.contains("open link https://example.com/privacy"));
        }

        rt.system<AdService>()->showInterstitial(1);
        ctx.step();
        // The view's root object stands for anything built to be drawn: one comparison demands it
        // with a window and forbids it when headless.
        EXPECT_EQ(ctx.object(HouseAdsView::kRootName) != nullptr, !headless) << "headless ads draw nothing";
    }
}

TEST(DesktopServices, TheStoreKeepsItsLedgerInTheDataFolderUnlessAnotherIsNamedAndListsItsPrices) {
    struct Listener : StoreListener {
        std::vector<std::string> calls;
        void OnInitialized(StoreController&, ExtensionProvider&) override { calls.push_back("initialized"); }
        void OnInitializeFailed(InitializationFailureReason r) override { calls.push_back(reasonName(r)); }
        PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs&) override {
            return PurchaseProcessingResult::Complete;
        }
        void OnPurchaseFailed(Product&, PurchaseFailureReason) override {}
    };
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named ledger" : "default ledger");
        TempDir data;
        SceneTestContext ctx;
        ctx.loadJson(R"({"objects": []})");
        // The test creates neither this subfolder nor the account folder below, so the ledger can
        // appear only if missing directories are made along the way.
        DesktopServiceOptions options{.dataDir = data.path() / "data"};
        if (named) options.purchaseLedger = data.path() / "account" / "ledger.db";
        addDesktopServices(ctx.runtime(), options);
        Purchasing* store = ctx.runtime().system<Purchasing>();
        ASSERT_TRUE(store);
        Listener listener;
        auto life = std::make_shared<Liveness>();
        store->initialize(
            Ref<StoreListener>(&listener, life),
            ConfigurationBuilder().addProduct("com.rozuzoriru.vantrel.500coins", ProductType::Consumable));
        ctx.step(2);
        // Comparing the whole list also rules out a second callback or a failure reason beside the
        // success.
        ASSERT_EQ(listener.calls, std::vector<std::string>{"initialized"});
        // static_cast checks nothing at run time, so this relies on addDesktopServices having
        // registered a DesktopPurchasing.
        auto* desktop = static_cast<DesktopPurchasing*>(store);
        EXPECT_EQ(
            desktop->products().withID("com.rozuzoriru.vantrel.500coins")->metadata.localizedPriceString,
            "0.99 USD");
        const std::filesystem::path inData = data.path() / "data" / "purchases.db";
        EXPECT_TRUE(std::filesystem::exists(named ? options.purchaseLedger : inData));
        EXPECT_EQ(std::filesystem::exists(inData), !named);
        // Locals are destroyed in reverse order, so the listener dies before the context whose
        // store was given a Ref to it. Clearing the flag first marks that Ref as dead.
        life->alive = false;
    }
}
