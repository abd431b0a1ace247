/*
 * Drives the menu's bike page through its handlers: opening it, browsing with the arrows, buying,
 * and going on to the levels. A test writes the stored values first, loads the menu, calls the
 * menu's Play, and then uses the page and the coin bar. Results are read from the shown widgets,
 * the key-value store, and the statics BikeSelectionUI::bikeNumber and Constant::bikeIndex. An
 * arrow press sets both statics alike, but after a level they differ. The store survives
 * relaunch(), so the table tests clear it for each row.
 */
#include "menus/MainMenuTestScene.h"

#include "platform/services/KeyValueStore.h"

namespace {

using Strings = std::vector<std::string>;

// Lock overlay, buy button and price label of bike index 1..4.
Strings lockWidgets(int b) {
    // Widget names count from 1 while the bike index counts from 0: index 2 gives BikeLock3, Buy3
    // and Bike3Price. The ownership keys in the store are shifted in the same way.
    const std::string n = std::to_string(b + 1);
    return {"BikeLock" + n, "Buy" + n, "Bike" + n + "Price"};
}
Strings allLockWidgets() {
    Strings all;
    // Index 0 is left out because the first bike needs no purchase and has no lock widgets.
    for (int b = 1; b <= 4; ++b)
        for (const std::string& w : lockWidgets(b)) all.push_back(w);
    return all;
}
// The tests compare shownOf(list) with the list itself, so the order of the names counts.
const Strings kFrontPage = {"MainMenuPlayButton", "RateUsButton", "MoreAppsButton", "Store", "Option"};
const Strings kExtras = {"removeAds", "restore", "logo"};

class BikeSelectionTest : public MainMenuTest {
protected:
    // The shown lock widgets of all four buyable bikes.
    Strings shownLocks() { return shownOf(allLockWidgets()); }
    // Comparing with a list of one name also proves that no other card or model is left showing.
    // Locks are not checked here, as they depend on ownership.
    void expectOnBike(int b) {
        EXPECT_EQ(BikeSelectionUI::bikeNumber, b);
        EXPECT_EQ(Constant::bikeIndex, b);
        EXPECT_EQ(shownOf(cards()), Strings{card(b)});
        EXPECT_EQ(shownOf(models()), Strings{"bike" + std::to_string(b)});
        EXPECT_EQ(shown("ForwardArrow"), b < 4);
        EXPECT_EQ(shown("BackwardArrow"), b > 0);
    }
};

// Ownership is exactly the stored value 1. The rows with 0 and 7 both show the lock, and the first
// bike is open with nothing stored.
TEST_F(BikeSelectionTest, PlayOpensThePageOnTheBikeUnderViewWithItsLockByOwnership) {
    const struct {
        const char* name;
        int bike;
        int storedBike3;  // -1 absent
        Strings locks;
    } cases[] = {
        {"first bike", 0, -1, {}},
        {"bike index 2 owned", 2, 1, {}},
        {"bike index 2 locked", 2, 0, lockWidgets(2)},
        {"bike index 2 stored 7", 2, 7, lockWidgets(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives a relaunch, hence the deleteAll that follows; otherwise the Bike3
        // value of one row would leak into the next.
        relaunch();
        ctx.prefs().deleteAll();
        // A row with -1 leaves the key absent, which is not the same as storing 0.
        if (c.storedBike3 >= 0) ctx.prefs().setInt("Bike3", c.storedBike3);
        // Play opens the page on this index, so it has to be set before that call.
        BikeSelectionUI::bikeNumber = c.bike;
        loadMenu();
        menu().Play();
        EXPECT_EQ(shownLocks(), c.locks);
        EXPECT_FALSE(Constant::exit);
        EXPECT_TRUE(shown("BGimage"));
        EXPECT_TRUE(shown(card(c.bike)));
        EXPECT_EQ(shownOf({"BikeSelectionNextButton", "BackButton", "ForwardArrow"}).size(), 3u);
        EXPECT_TRUE(shownOf(kFrontPage).empty());
        EXPECT_TRUE(shownOf(kExtras).empty());
        EXPECT_EQ(shown("BackwardArrow"), c.bike > 0);
        EXPECT_TRUE(ctx.find<Animation>()->isPlaying("FiledOfView"));
    }
}

// A stored ownership other than 0 or 1 is a locked bike, said once.
TEST_F(BikeSelectionTest, AStoredOwnershipOfSevenIsLockedWithOneLine) {
    ctx.prefs().setInt("Bike3", 7);
    LogCapture log;
    loadMenu();
    menu().Play();
    page().NextBike();
    page().NextBike();
    page().Play();
    int lines = 0;
    // find gives npos for a line without the text, so each matching line adds 1. Opening the page,
    // two arrow presses and Play must log it once in all.
    for (const std::string& l : log.lines()) lines += l.find("\"Bike3\" is 7") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // The lock field holds the cleaned-up value 0, not the 7 from the store.
    EXPECT_EQ(page().bike3Lock, 0);
    EXPECT_EQ(shownLocks(), lockWidgets(2));
    EXPECT_FALSE(shown("LevelSelectionImage")) << "a locked bike does not go on to the levels";
}

// Runs up from 0 to 4 and down again, with one press too many at either end; the index must stay
// put there and not wrap around.
TEST_F(BikeSelectionTest, TheArrowsStopAtTheFirstAndTheLastBike) {
    loadMenu();
    menu().Play();
    expectOnBike(0);
    for (int b = 1; b <= 4; ++b) {
        SCOPED_TRACE(b);
        page().NextBike();
        expectOnBike(b);
        EXPECT_EQ(shownLocks(), lockWidgets(b)) << "first launch: every bike after the first is locked";
    }
    page().NextBike();  // a press the hidden arrow could not make
    expectOnBike(4);
    for (int b = 3; b >= 0; --b) {
        SCOPED_TRACE(b);
        page().PreviousBike();
        expectOnBike(b);
    }
    EXPECT_TRUE(shownLocks().empty());
    page().PreviousBike();
    expectOnBike(0);
}

// Back undoes what Play showed and hid, but leaves bikeNumber at 3, which is why the next Play
// opens there.
TEST_F(BikeSelectionTest, BackFromBikeThreeThenPlayReopensOnBikeThree) {
    loadMenu();
    menu().Play();
    for (int i = 0; i < 3; ++i) page().NextBike();
    page().Back();
    // Play sets this flag to false and Back sets it to true again; the back key press further down
    // relies on that.
    EXPECT_TRUE(Constant::exit);
    EXPECT_EQ(shownOf(kFrontPage), kFrontPage);
    EXPECT_EQ(shownOf(kExtras), kExtras);
    EXPECT_TRUE(shownOf({"BikeSelectionNextButton", "BackButton", "ForwardArrow", "BackwardArrow", "BGimage"})
                    .empty());
    EXPECT_TRUE(shownLocks().empty());
    EXPECT_TRUE(shownOf(cards()).empty());
    EXPECT_TRUE(shown("upperbar"));
    EXPECT_TRUE(ctx.find<Animation>()->isPlaying("FiledOfView 1"));
    EXPECT_EQ(BikeSelectionUI::bikeNumber, 3);

    pressBack();
    EXPECT_TRUE(shown("KeyEscapePopuP")) << "the back key works again on the front page";
    menu().NoForEscape();

    menu().Play();
    EXPECT_EQ(shownOf(cards()), Strings{card(3)});
    EXPECT_TRUE(shown("BackwardArrow"));
    EXPECT_EQ(shownLocks(), lockWidgets(3));
}

// The coin bar's price test is "less than": a price equal to the balance is affordable.
TEST_F(BikeSelectionTest, BuyingWithTheBalanceEqualToAndOneBelowThePrice) {
    const struct {
        int coins;
        bool bought;
    } cases[] = {{1000, true}, {999, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        relaunch();
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("CoinsController", c.coins);
        loadMenu();
        menu().Play();
        page().NextBike();
        // Both rows are built around a price of 1000. If the price changes, this stops the test
        // here instead of letting the rows fail for no clear reason.
        ASSERT_EQ(kPrices[1], 1000);

        // Hides the menu body and opens one of two dialogs, depending on the balance. Yes or No
        // then closes the dialog and brings the body back.
        bar().buyButtonClicked();
        EXPECT_FALSE(shown("MenuBikes"));
        EXPECT_EQ(shown("buyPopup"), c.bought);
        EXPECT_EQ(shown("Error"), !c.bought);
        if (c.bought) {
            bar().yes();
            // 1000 - 1000 = 0 has to be in the store, in Constant and in the bar's text at once,
            // with no frame stepped in between.
            EXPECT_EQ(ctx.prefs().getInt("CoinsController", -1), 0);
            EXPECT_EQ(Constant::coins, 0);
            EXPECT_EQ(coinsText(), "0");
            EXPECT_EQ(ctx.prefs().getInt("Bike2", -1), 1);
            EXPECT_EQ(page().bike2Lock, 1);
            EXPECT_FALSE(shown("buyPopup"));
        } else {
            bar().no();
            EXPECT_EQ(ctx.prefs().getInt("CoinsController", -1), 999);
            // The default of -1 tells an absent key from a stored 0: here the key exists and says
            // "not owned".
            EXPECT_EQ(ctx.prefs().getInt("Bike2", -1), 0);
        }
        EXPECT_TRUE(shown("MenuBikes"));
        EXPECT_FALSE(shown("Error"));
        EXPECT_EQ(shownLocks(), c.bought ? Strings{} : lockWidgets(1));
    }
}

// The bike at index 2 costs 1500, so 2000 leaves 500.
TEST_F(BikeSelectionTest, ABoughtBikeStaysUnlockedWhenBrowsingAwayAndBack) {
    ctx.prefs().setInt("CoinsController", 2000);
    loadMenu();
    menu().Play();
    page().NextBike();
    page().NextBike();
    bar().buyButtonClicked();
    bar().yes();
    EXPECT_EQ(ctx.prefs().getInt("CoinsController", -1), 500);
    EXPECT_EQ(ctx.prefs().getInt("Bike3", -1), 1);
    page().NextBike();
    EXPECT_EQ(shownLocks(), lockWidgets(3));
    page().PreviousBike();
    EXPECT_TRUE(shownLocks().empty());
    page().PreviousBike();
    EXPECT_EQ(shownLocks(), lockWidgets(1));

    // A second Yes of the same dialog pays nothing more.
    page().NextBike();
    // The page is back on the bike just bought. A purchase that ran twice would take another 1500
    // from the 500 left.
    bar().yes();
    EXPECT_EQ(ctx.prefs().getInt("CoinsController", -1), 500);

    // The purchase outlives the launch.
    relaunch();
    loadMenu();
    BikeSelectionUI::bikeNumber = 2;
    menu().Play();
    EXPECT_TRUE(shownLocks().empty());
}

// With nothing stored the balance begins at 1000. The store is the source: the bar copies it into
// Constant::coins and its text on each frame, so a value set directly in Constant would not last.
TEST_F(BikeSelectionTest, TheCoinBarFollowsTheStoredBalanceEveryFrame) {
    loadMenu();
    EXPECT_EQ(coinsText(), "1000");
    ctx.prefs().setInt("CoinsController", 1234);
    ctx.step();
    EXPECT_EQ(coinsText(), "1234");
    EXPECT_EQ(Constant::coins, 1234);
}

// Next goes on to the levels only with a bike the player owns; a locked one opens its buy flow.
TEST_F(BikeSelectionTest, NextOnALockedBikeOpensItsBuyFlowInsteadOfTheLevels) {
    // The owned row has 0 coins, which shows that owning the bike is enough and the balance is not
    // looked at. The two locked rows differ in whether 1000 covers the price.
    const struct {
        const char* name;
        int bike;
        int coins;
        bool owned;
        const char* dialog;  // null: the level list opens
    } cases[] = {
        {"first bike", 0, 1000, false, nullptr},
        {"owned bike index 2", 2, 0, true, nullptr},
        {"locked, affordable", 1, 1000, false, "buyPopup"},
        {"locked, too dear", 3, 1000, false, "Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        ctx.prefs().deleteAll();
        ctx.prefs().setInt("GDRPEnable", 1);
        ctx.prefs().setInt("CoinsController", c.coins);
        // Takes the key from the class, so the shift between index and key name is not repeated
        // here.
        if (c.owned) ctx.prefs().setInt(BikeSelectionUI::ownershipKey(c.bike), 1);
        loadMenu();
        menu().Play();
        for (int i = 0; i < c.bike; ++i) page().NextBike();
        page().Play();
        const bool levels = c.dialog == nullptr;
        EXPECT_EQ(shown("LevelSelectionImage"), levels);
        EXPECT_EQ(shown("MainMenuBike"), !levels);
        EXPECT_EQ(shown("upperbar"), !levels);
        // One ad when the levels open and none when the buy flow does. Two rows expect exactly 1,
        // so the count must begin afresh for each row.
        EXPECT_EQ(doubles.ads->count("interstitial 1"), levels ? 1 : 0);
        EXPECT_EQ(shownOf({"buyPopup", "Error"}), c.dialog ? Strings{c.dialog} : Strings{});
        EXPECT_EQ(shown("MenuBikes"), levels);
    }
    // The not-enough-coins dialog's OK brings the menu body back.
    bar().no();
    // Carries on from the state the last row left behind, so that row has to be one that ends with
    // the Error dialog open.
    EXPECT_TRUE(shown("MenuBikes"));
    EXPECT_FALSE(shown("Error"));
}

// Yes buys the bike but stays on the page; a second Play is needed to reach the levels. The
// starting balance of 1000 just covers the price.
TEST_F(BikeSelectionTest, BuyingFromNextThenNextOpensTheLevels) {
    loadMenu();
    menu().Play();
    page().NextBike();
    page().Play();
    ASSERT_TRUE(shown("buyPopup"));
    bar().yes();
    page().Play();
    EXPECT_TRUE(shown("LevelSelectionImage"));
    EXPECT_EQ(Constant::bikeIndex, 1);
}

// The levels must still open, so leaving out the ad must not hold up the step that comes after it.
TEST_F(BikeSelectionTest, NoInterstitialOnNextWithRemoveAds) {
    ctx.prefs().setInt("RemoveAds", 1);
    loadMenu();
    menu().Play();
    page().Play();
    EXPECT_TRUE(shown("LevelSelectionImage"));
    EXPECT_EQ(doubles.ads->count("interstitial"), 0);
}

// After a level the page opens on the first bike again while the gameplay keeps the bike last chosen.
TEST_F(BikeSelectionTest, AfterALevelThePageOpensOnTheFirstBikeWhileTheLastChosenIsRidden) {
    ctx.prefs().setInt("Bike3", 1);
    loadMenu();
    menu().Play();
    page().NextBike();
    page().NextBike();
    page().Play();
    ASSERT_TRUE(shown("LevelSelectionImage"));
    levels().LevelSelectionPlayButton();
    // Loading the gameplay scene puts bikeNumber back to 0 and leaves bikeIndex at 2, the bike
    // that is ridden.
    loadGameplay();
    EXPECT_EQ(BikeSelectionUI::bikeNumber, 0);
    EXPECT_EQ(Constant::bikeIndex, 2);

    loadMenu();
    menu().Play();
    EXPECT_EQ(shownOf(cards()), Strings{card(0)});
    EXPECT_FALSE(shown("BackwardArrow"));
    EXPECT_EQ(Constant::bikeIndex, 2) << "until an arrow is pressed";
    // The arrow counts from bikeNumber and writes the result to both, so bikeIndex goes from 2 to
    // 0 + 1 = 1 and not to 3.
    page().NextBike();
    EXPECT_EQ(Constant::bikeIndex, 1);
}

}  // namespace
