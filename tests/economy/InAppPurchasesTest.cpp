/*
 * Tests the in-app shop against a double of the purchasing service: registration, buying, grants,
 * failures and restore. The shop's requests are kept as strings in the double's call list, and the
 * test plays the store's side through methods such as succeedInitialization and completePurchase.
 * An answer therefore comes just when a test gives it, which lets the states in between be
 * checked. Results are read from the stored CoinsController and RemoveAds values and from the log.
 * The menu has to be loaded before the service answers, since the shop asks for initialisation at
 * its start.
 */
#include "economy/EconomyTestScene.h"

#include "economy/InAppPurchases.h"
#include "platform/services/KeyValueStore.h"

namespace {

// These ids must match the shop's grant table exactly, as the id alone decides what a completed
// purchase adds.
const std::string k500 = "com.rozuzoriru.vantrel.500coins";
const std::string k1500 = "com.rozuzoriru.vantrel.1500coins";
const std::string k2500 = "com.rozuzoriru.vantrel.2500coins";
const std::string kRemoveAds = "com.rozuzoriru.vantrel.removeads";
const std::string kSticker = "com.rozuzoriru.vantrel.sticker";  // sold, but the grant table knows it not

// Adds a shop scene to the economy fixture and reads the double's call list. The list belongs to
// the double, so it starts empty after relaunch() but keeps growing when only the menu is loaded
// again.
class PurchasesTest : public EconomyTest {
protected:
    // The catalogue in the order the store buttons pass: the three packs, remove-ads, an extra entry.
    void loadMenu() {
        // Builds one catalogue entry. Its place in the array below is the number that BuyItem
        // takes: 0 is the 500 pack, 3 is remove-ads and 4 the sticker.
        auto item = [](const char* title, const char* type, const std::string& id) {
            return json{{"IAP_Title", title}, {"Type", type}, {"IAP_ID", id}, {"IAP_Price", 0.99}};
        };
        json shop =
            object("Shop", json::array({{{"type", "InAppPurchases"},
                                         {"In_App_items", json::array({
                                                              item("500 Coins", "Consumable", k500),
                                                              item("1500 Coins", "Consumable", k1500),
                                                              item("2500 Coins", "Consumable", k2500),
                                                              item("No Ads", "Non_Consumable", kRemoveAds),
                                                              item("Sticker", "Subscription", kSticker),
                                                          })}}}));
        // gameState() brings the _DataManager along.
        ctx.loadJson(json{{"objects", json::array({gameState(), shop})}});
        ctx.step();
    }
    InAppPurchases& shop() { return *ctx.find<InAppPurchases>(); }
    // For tests that need a shop ready to sell. Tests about the time before the answer, or about a
    // failed one, call loadMenu() alone.
    void initialised() {
        loadMenu();
        doubles.purchasing->succeedInitialization();
    }
    // Matches whole entries, so a purchase has to be asked for with its id, as in "purchase " +
    // k500.
    int count(const std::string& call) const {
        return static_cast<int>(
            std::count(doubles.purchasing->calls.begin(), doubles.purchasing->calls.end(), call));
    }
};

// Start-up writes the ad-free default and registers every entry with its kind, logging each.
TEST_F(PurchasesTest, RegistersTheCatalogueOnceAtStart) {
    LogCapture log;
    loadMenu();
    // The default of -1 tells a 0 that was written from a key that is missing.
    EXPECT_EQ(ctx.prefs().getInt("RemoveAds", -1), 0);
    EXPECT_EQ(count("initialize"), 1);
    const auto& registered = doubles.purchasing->registered;
    // Stops the test on a wrong size, since the loop below indexes `kinds` by the registered
    // entries and would otherwise run past its end.
    ASSERT_EQ(registered.size(), 5u);
    const ProductType kinds[] = {ProductType::Consumable, ProductType::Consumable, ProductType::Consumable,
                                 ProductType::NonConsumable, ProductType::Subscription};
    for (std::size_t i = 0; i < registered.size(); ++i) EXPECT_EQ(registered[i].type, kinds[i]) << i;
    EXPECT_TRUE(logged(log, "consumable : " + k1500));
    EXPECT_TRUE(logged(log, "non-consumable : " + kRemoveAds));
    EXPECT_TRUE(logged(log, "subscription : " + kSticker));
    EXPECT_FALSE(shop().IsInitialized()) << "not before the service answers";

    // Until this call the service has been asked but has not answered, which is the state the
    // check above relies on.
    doubles.purchasing->succeedInitialization();
    EXPECT_TRUE(logged(log, "OnInitialized: PASS"));
    EXPECT_TRUE(shop().IsInitialized());
}

// The handles outlive the scene: a second visit registers nothing, and the purchase the store
// completes afterwards reaches the new visit's component.
TEST_F(PurchasesTest, ASecondMenuVisitDoesNotRegisterAgain) {
    initialised();
    ctx.prefs().setInt("CoinsController", 1000);
    // Loads the scene again without a relaunch, so the runtime and the double stay the same while
    // the shop component is new.
    loadMenu();
    EXPECT_EQ(count("initialize"), 1);
    EXPECT_TRUE(shop().IsInitialized());
    shop().BuyItem(0);
    EXPECT_EQ(count("purchase " + k500), 1);
    // Completing the purchase by hand shows that the service's callbacks reach the second
    // component: 1000 + 500 = 1500.
    doubles.purchasing->completePurchase(k500);
    EXPECT_EQ(coins(), 1500);
}

// Buying by store button: what is logged and whether the store is asked.
TEST_F(PurchasesTest, BuyingLogsEachOutcome) {
    const struct {
        const char* name;
        bool initialise;
        int item;
        bool available;
        std::string line;
        std::string call;  // empty: the store is not asked
    } cases[] = {
        {"before initialisation", false, 0, true, "BuyProductID FAIL. Not initialized.", ""},
        {"a pack", true, 1, true, "Purchasing product asychronously: '" + k1500 + "'", "purchase " + k1500},
        {"the extra entry", true, 4, true, "Purchasing product asychronously: '" + kSticker + "'",
         "purchase " + kSticker},
        {"not available", true, 2, false,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase",
         ""},
        {"no such button", true, 7, true,
         "InAppPurchases: no catalogue entry 7 (the catalogue holds 5); nothing is bought", ""},
        {"a negative button", true, -1, true,
         "InAppPurchases: no catalogue entry -1 (the catalogue holds 5); nothing is bought", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh double for each case, so the purchase calls collected below come from this case
        // alone.
        relaunch();
        // Marked before the menu loads, so the product is already unavailable when the service is
        // initialised.
        if (!c.available) doubles.purchasing->unavailable.insert(k2500);
        loadMenu();
        if (c.initialise) doubles.purchasing->succeedInitialization();
        LogCapture log;
        shop().BuyItem(c.item);
        EXPECT_TRUE(logged(log, c.line)) << (log.lines().empty() ? "" : log.lines().back());
        // Keeps the calls that begin with "purchase" and leaves out others, such as "initialize".
        // Comparing the whole list also catches a second or a wrong purchase.
        std::vector<std::string> purchases;
        for (const std::string& call : doubles.purchasing->calls)
            if (call.rfind("purchase", 0) == 0) purchases.push_back(call);
        EXPECT_EQ(purchases, c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
    }
}

// What a completed purchase grants, and that the grant is on disk for the next launch.
TEST_F(PurchasesTest, ACompletedPurchaseGrantsByTheTable) {
    const struct {
        std::string id;
        int coinsBefore;
        int coinsAfter;
        int removeAds;
        std::vector<std::string> lines;
    } cases[] = {
        {k500, 1000, 1500, 0, {"*** Purchased + + + + + +  + : 500 Coins", "***  + + + + + +  + : " + k500}},
        {k1500, 1000, 2500, 0, {"*** Purchased + + + + + +  + : 1500 Coins"}},
        {k2500, 0, 2500, 0, {"*** Purchased + + + + + +  + : 2500 Coins"}},
        {kRemoveAds,
         1000,
         1000,
         1,
         {"*** Purchased + + + + + +  + : No Ads", "***  + + + + + +  + : " + kRemoveAds}},
        {kSticker, 1000, 1000, 0, {"*** Purchased + + + + + +  + : Sticker"}},
        {"com.example.unknown",
         1000,
         1000,
         0,
         {"Purchase: FAIL. Unrecognized product: 'com.example.unknown'"}},
        // The balance stops at the store's limit instead of wrapping round to a debt.
        {k2500, 2147483000, 2147483647, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " from " + std::to_string(c.coinsBefore));
        relaunch();
        // The store survives a relaunch, so without this the coins and the ad-free flag of one
        // case would leak into the next.
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("CoinsController", c.coinsBefore);
        initialised();
        LogCapture log;
        // The result is Complete for every row, even for the id that the shop doesn't recognise
        // and for the sticker, which is logged as purchased but adds nothing.
        EXPECT_EQ(doubles.purchasing->completePurchase(c.id), PurchaseProcessingResult::Complete);
        for (const std::string& line : c.lines) EXPECT_TRUE(logged(log, line)) << line;
        // Reads the values back in a new launch, before any scene is loaded, so they can only come
        // from the saved store. In the last row 2147483000 + 2500 would pass the int limit, and
        // the balance stops at 2147483647.
        relaunch();
        EXPECT_EQ(coins(), c.coinsAfter);
        EXPECT_EQ(ctx.prefs().getInt("RemoveAds", -1), c.removeAds);
    }
}

// A consumable bought twice grants twice: the service finished the first transaction.
TEST_F(PurchasesTest, EachCompletedPackAddsItsCoins) {
    ctx.prefs().setInt("CoinsController", 1000);
    initialised();
    // Two transaction ids make these separate purchases of the same product: 1000 + 500 + 500 =
    // 2000.
    doubles.purchasing->completePurchase(k500, "t1");
    doubles.purchasing->completePurchase(k500, "t2");
    EXPECT_EQ(coins(), 2000);
}

TEST_F(PurchasesTest, FailuresAreLoggedAndChangeNothing) {
    ctx.prefs().setInt("CoinsController", 1000);
    loadMenu();
    LogCapture log;
    doubles.purchasing->failInitialization(InitializationFailureReason::AppNotKnown);
    EXPECT_TRUE(logged(log, "OnInitializeFailed InitializationFailureReason:AppNotKnown"));
    EXPECT_FALSE(shop().IsInitialized());
    // Nothing retries within the scene.
    ctx.stepSeconds(2);
    shop().BuyItem(0);
    EXPECT_EQ(count("initialize"), 1);
    EXPECT_TRUE(logged(log, "BuyProductID FAIL. Not initialized."));

    // The first launch is stuck with its failed initialisation, so the purchase failure needs a
    // new one that succeeds.
    relaunch();
    initialised();
    doubles.purchasing->failPurchase(k1500, PurchaseFailureReason::UserCancelled);
    EXPECT_TRUE(logged(
        log, "OnPurchaseFailed: FAIL. Product: '" + k1500 + "', PurchaseFailureReason: UserCancelled"));
    EXPECT_EQ(coins(), 1000);
}

// Reports a platform name chosen by the test, so the restore rules for each platform can run on
// one machine.
class NamedPlatform : public RecordingApplication {
public:
    explicit NamedPlatform(std::string name) : name_(std::move(name)) {}
    std::string platformName() const override { return name_; }

private:
    std::string name_;
};

// Restore asks the store only on Apple's platforms; restored unlocks come as purchases.
TEST_F(PurchasesTest, RestoreOnlyOnApplePlatforms) {
    const struct {
        const char* platform;
        bool initialise;
        std::vector<std::string> lines;
        bool asks;
    } cases[] = {
        {"Android",
         true,
         {"RestorePurchases FAIL. Not supported on this platform. Current = Android"},
         false},
        {"Linux", true, {"RestorePurchases FAIL. Not supported on this platform. Current = Linux"}, false},
        {"Windows",
         true,
         {"RestorePurchases FAIL. Not supported on this platform. Current = Windows"},
         false},
        {"iOS", false, {"RestorePurchases FAIL. Not initialized."}, false},
        {"iOS", true, {"RestorePurchases started ..."}, true},
        {"Mac OS X", true, {"RestorePurchases started ..."}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        relaunch();
        // The store carries over between cases, and the first iOS case that restores leaves a 1
        // here. Without the reset the Mac OS X case would pass even if its restore granted
        // nothing.
        ctx.prefs().setInt("RemoveAds", 0);
        // Added after the relaunch, which makes a new runtime, and before the shop is loaded.
        ctx.runtime().addSystem<Application>(std::make_unique<NamedPlatform>(c.platform));
        loadMenu();
        if (c.initialise) doubles.purchasing->succeedInitialization();
        // Opened after initialisation, because the log is compared as a whole: the restore call
        // has to write exactly these lines and no others.
        LogCapture log;
        shop().RestorePurchases();
        EXPECT_EQ(log.lines(), c.lines);
        EXPECT_EQ(count("restore"), c.asks ? 1 : 0);
        if (!c.asks) continue;
        // The restored unlock arrives through the same path as a bought one, before the restore
        // itself is reported as finished.
        doubles.purchasing->completePurchase(kRemoveAds);
        ASSERT_TRUE(doubles.purchasing->finishRestore(true));
        EXPECT_TRUE(
            logged(log,
                   "RestorePurchases continuing: True. If no further messages, no purchases available "
                   "to restore."));
        EXPECT_EQ(ctx.prefs().getInt("RemoveAds", 0), 1);
    }
}

TEST_F(PurchasesTest, AFailedRestoreSaysFalse) {
    ctx.runtime().addSystem<Application>(std::make_unique<NamedPlatform>("iOS"));
    initialised();
    LogCapture log;
    shop().RestorePurchases();
    // False reports that the restore failed. The shop passes the result on in its message instead
    // of raising an error.
    ASSERT_TRUE(doubles.purchasing->finishRestore(false));
    EXPECT_TRUE(
        logged(log,
               "RestorePurchases continuing: False. If no further messages, no purchases available to "
               "restore."));
}

// A run without the service (a platform that has none) sells nothing and says so once.
TEST_F(PurchasesTest, WithoutAServiceNothingIsSold) {
    // A context of its own, to which no service doubles are added; the fixture's ctx already has
    // them. The shop's catalogue is left out as well.
    SceneTestContext bare;
    LogCapture log;
    bare.loadJson(
        json{{"objects",
              json::array({gameState(), object("Shop", json::array({{{"type", "InAppPurchases"}}}))})}});
    bare.step();
    bare.find<InAppPurchases>()->BuyItem(0);
    // One line in total, although both the start and the BuyItem call run without the service.
    EXPECT_EQ(countLogged(log, "no purchasing service"), 1);
}

}  // namespace
