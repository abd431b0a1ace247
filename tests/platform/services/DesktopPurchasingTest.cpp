/*
 * Follows purchases through the desktop store, from the request over the confirmation card to the
 * grant, and checks that each payment is granted once even when the game stops halfway. Two
 * separate files carry the state: the ledger records what was paid and finished, and the saved
 * data holds coins and receipts. Launch stands for one run of the game on such a pair, so starting
 * another on the same paths is a restart and changing only the data folder is a fresh install. The
 * store must be initialised with a listener before it sells, and its answers arrive on later
 * frames, which is why steps separate a request from its check.
 */
#include "PurchaseRig.h"
#include "level/ScriptedInputRunner.h"
#include "platform/input/InputSystem.h"
#include "platform/services/DesktopPurchasing.h"
#include "platform/services/PurchaseDialogView.h"
#include "platform/services/SqliteStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Display.h"
#include "support/UiRaster.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace purchase_rig;

namespace {

using Answer = DesktopPurchasingOptions::Answer;

// Opens the file through a ledger object of its own instead of asking the running store, so it
// counts what has really been written.
int ledgerRows(const fs::path& ledger, PurchaseLedger::State state) {
    auto opened = PurchaseLedger::open(ledger);
    int n = 0;
    for (const auto& t : opened.ledger->transactions()) n += t.state == state;
    return n;
}

}  // namespace

TEST(DesktopPurchasing, APurchaseIsConfirmedInACardAndGrantedOnceOnALaterFrame) {
    TempDir dir;
    Launch game(dir.path() / "data", dir.path() / "purchases.db");
    ConfigurationBuilder c;
    c.addProduct(kCoins1500, ProductType::Consumable);
    game.store->initialize(game.listener->ref(), c);
    EXPECT_TRUE(game.listener->calls.empty()) << "initialisation answers at a later frame";
    game.step();
    ASSERT_EQ(game.listener->calls, std::vector<std::string>{"initialized"});
    // The listener is handed the store itself as its controller, so the pointers must be equal and
    // not merely the products behind them.
    EXPECT_EQ(game.listener->controller, static_cast<StoreController*>(game.store));
    const Product* p = game.store->products().withID(kCoins1500);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->availableToPurchase);
    EXPECT_EQ(p->definition.storeSpecificId, kCoins1500);

    game.buy(kCoins1500);
    game.step();
    const PurchaseDialogView* view = game.store->view();
    ASSERT_TRUE(view && view->dialog() && view->dialog()->activeInHierarchy());
    EXPECT_EQ(view->productText()->text, "1500 Coins");
    EXPECT_EQ(view->priceText()->text, "1.99 USD");
    // A tap meant for the store's button that lands on the card a moment later buys nothing.
    Button* buy = view->confirmButton();
    // The confirm button comes up disabled and is enabled only after a short delay. The click here
    // must leave the question open; 0.6 seconds later the same click counts.
    EXPECT_FALSE(buy->isInteractable());
    buy->click();
    EXPECT_TRUE(game.store->asking());
    game.ctx->stepSeconds(0.6f);
    ASSERT_TRUE(buy->isInteractable());
    // The frame of the click is noted so that the delivery can be shown to fall on a strictly
    // later one.
    const int clickedAt = game.listener->frame;
    buy->click();
    EXPECT_FALSE(view->dialog()->activeInHierarchy());
    EXPECT_EQ(game.count("process " + kCoins1500), 0) << "never inside the click";
    game.step();
    game.step();
    ASSERT_EQ(game.count("process " + kCoins1500), 1);
    EXPECT_GT(game.listener->frames.back(), clickedAt);
    // The game starts with 1000 coins, and the pack adds 1500. Coins and the Finished row are
    // checked together because the ledger may close a payment only once it was granted.
    EXPECT_EQ(game.prefs().getInt("CoinsController"), 2500);
    EXPECT_EQ(ledgerRows(dir.path() / "purchases.db", PurchaseLedger::State::Finished), 1);
    // Extra frames would expose a payment that is delivered again after it was finished.
    game.step(5);
    EXPECT_EQ(game.count("process " + kCoins1500), 1);
}

TEST(DesktopPurchasing, AFailedPurchaseIsReportedWithItsReasonOnALaterFrameAndChargesNothing) {
    struct Case {
        const char* what;
        std::string product;
        // Runs the steps that lead to the failure. It may step frames itself, but must return
        // before the failure is reported, as the loop then checks that no call has arrived.
        std::function<void(Launch&)> before;  // after initialisation
        bool initialise = true;
        std::string expected;
    };
    const Case cases[] = {
        {"cancelled in the card", kCoins500,
         [](Launch& g) {
             g.buy(kCoins500);
             g.step();
             // Cancel is clicked after a single frame, with no wait: the delay that holds back the
             // confirm button does not apply to it.
             g.store->view()->cancelButton()->click();
         },
         true, "failed " + kCoins500 + " UserCancelled"},
        {"the back key on the card", kCoins500,
         [](Launch& g) {
             g.buy(kCoins500);
             g.step();
             InputSystem* input = g.ctx->runtime().system<InputSystem>();
             input->scriptKey(KeyCode::Escape, true);
             g.ctx->step();
             // The card consumes the key press, so the same press does not also act as a back
             // command in the game beneath.
             EXPECT_FALSE(input->backPressed()) << "the game under the card saw the press";
             EXPECT_FALSE(g.store->asking());
             // Released again, so that the key does not stay held during the frames that follow.
             input->scriptKey(KeyCode::Escape, false);
         },
         true, "failed " + kCoins500 + " UserCancelled"},
        {"not for sale", kCoins2500, [](Launch& g) { g.buy(kCoins2500); }, true,
         "failed " + kCoins2500 + " ProductUnavailable"},
        {"a second one while the card shows", kCoins500,
         [](Launch& g) {
             g.buy(kCoins500);
             // The first purchase is still waiting on its card, so it is the second that fails,
             // and its failure is the first call recorded.
             g.buy(kCoins1500);
         },
         true, "failed " + kCoins1500 + " ExistingPurchasePending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DesktopPurchasingOptions options;
        options.unavailable = {kCoins2500};
        Launch game(dir.path() / "data", dir.path() / "purchases.db", options);
        game.initialize();
        // Drops the call that reported the initialisation, so that index 0 below is the answer to
        // the purchase.
        game.listener->clear();
        const int at = game.listener->frame;
        c.before(game);
        EXPECT_TRUE(game.listener->calls.empty()) << "never inside the call";
        game.step(3);
        ASSERT_FALSE(game.listener->calls.empty());
        EXPECT_EQ(game.listener->calls[0], c.expected);
        EXPECT_GT(game.listener->frames[0], at);
        EXPECT_EQ(game.prefs().getInt("CoinsController"), 1000);
        // Neither a paid nor a finished row may exist: a failure must leave nothing that a later
        // start could deliver.
        EXPECT_EQ(ledgerRows(dir.path() / "purchases.db", PurchaseLedger::State::Paid) +
                      ledgerRows(dir.path() / "purchases.db", PurchaseLedger::State::Finished),
                  0);
    }
}

TEST(DesktopPurchasing, BeforeInitialisationAndWithNothingRegisteredNothingIsSold) {
    TempDir dir;
    Launch game(dir.path() / "data", dir.path() / "purchases.db");
    // Built by hand, because a store that was not initialised has no registered product to pass.
    Product stray;
    stray.definition = {kCoins500, kCoins500, ProductType::Consumable};
    game.store->initiatePurchase(stray);
    game.step(2);
    EXPECT_TRUE(game.listener->calls.empty()) << "no listener was given yet";
    EXPECT_FALSE(fs::exists(dir.path() / "purchases.db")) << "nothing opened the ledger";

    game.store->initialize(game.listener->ref(), ConfigurationBuilder());
    game.step(2);
    EXPECT_EQ(game.listener->calls, std::vector<std::string>{"init failed NoProductsAvailable"});
}

TEST(DesktopPurchasing, APaymentNotYetGrantedWhenTheGameStoppedIsGrantedOnceAtTheNextStart) {
    // The two moments a kill can part the store's completion from the ledger's last word: before the
    // grant's transaction committed, and after it.
    for (const bool grantLanded : {false, true}) {
        SCOPED_TRACE(grantLanded ? "granted, ledger not told" : "paid, not granted");
        TempDir dir;
        const fs::path data = dir.path() / "data", ledger = dir.path() / "purchases.db";
        std::string transaction;
        {
            Launch game(data, ledger);
            // Writes the payment straight into the ledger, before the store is initialised, which
            // leaves the files as if the game had stopped right after paying. The returned id ties
            // the grant below to this payment.
            transaction =
                PurchaseLedger::open(ledger).ledger->recordPaid(kCoins2500, ProductType::Consumable);
            if (grantLanded) {
                // Imitates a grant that was saved in full: 1000 + 2500 = 3500 coins, the grant
                // counter and the receipt are committed together. The receipt is what tells the
                // next start that this payment was already granted.
                game.prefs().transaction([&] {
                    game.prefs().setInt("CoinsController", 3500);
                    game.prefs().setInt("Grants." + transaction, 1);
                    game.prefs().addReceipt(transaction);
                });
            }
        }
        // The first start settles the open payment and the second shows that nothing is left to
        // settle.
        for (int launch = 0; launch < 2; ++launch) {
            Launch game(data, ledger);
            game.initialize();
            game.step(3);
            // Only the first start of the ungranted case delivers. Where the receipt exists, the
            // store finishes the ledger row without calling the listener, and the coins reach 3500
            // either way.
            EXPECT_EQ(game.count("process " + kCoins2500), launch == 0 && !grantLanded ? 1 : 0);
            EXPECT_EQ(game.prefs().getInt("CoinsController"), 3500);
            EXPECT_EQ(game.prefs().getInt("Grants." + transaction), 1);
            EXPECT_FALSE(game.prefs().hasReceipt(transaction)) << "a finished consumable keeps no receipt";
        }
        EXPECT_EQ(ledgerRows(ledger, PurchaseLedger::State::Finished), 1);
    }
}

TEST(DesktopPurchasing, APurchaseAnsweredPendingStaysPaidUntilConfirmedAndComesAgainAfterARestart) {
    TempDir dir;
    const fs::path data = dir.path() / "data", ledger = dir.path() / "purchases.db";
    DesktopPurchasingOptions options;
    // Answers the confirmation at once, so the tests that use this option need no click on a card.
    options.answer = Answer::Confirm;
    {
        Launch game(data, ledger, options);
        game.initialize();
        // Pending tells the store that the game has not finished with the purchase, so the ledger
        // row has to stay Paid and the product cannot be bought again meanwhile.
        game.listener->answer = PurchaseProcessingResult::Pending;
        game.buy(kCoins500);
        game.step(3);
        EXPECT_EQ(game.count("process " + kCoins500), 1);
        EXPECT_EQ(ledgerRows(ledger, PurchaseLedger::State::Paid), 1);
        game.buy(kCoins500);
        game.step(2);
        EXPECT_EQ(game.listener->calls.back(), "failed " + kCoins500 + " ExistingPurchasePending");
    }
    Launch game(data, ledger, options);
    game.initialize();
    game.step(2);
    // The listener belongs to this launch and starts counting at zero, so 1 here is the second
    // delivery of the same payment. The balance of 1500 is 1000 + 500, a single grant over both
    // runs.
    EXPECT_EQ(game.count("process " + kCoins500), 1) << "delivered again";
    EXPECT_EQ(game.prefs().getInt("CoinsController"), 1500);
    EXPECT_EQ(ledgerRows(ledger, PurchaseLedger::State::Finished), 1);
}

TEST(DesktopPurchasing, TheAdFreeUnlockComesBackToAFreshDataFolderWithTheSameLedger) {
    TempDir dir;
    // The ledger lives outside either data folder, so replacing the saved data does not lose the
    // record of what was bought.
    const fs::path ledger = dir.path() / "account" / "purchases.db";
    DesktopPurchasingOptions options;
    options.answer = Answer::Confirm;
    {
        Launch game(dir.path() / "first", ledger, options);
        game.initialize();
        game.buy(kRemoveAds);
        game.step(3);
        EXPECT_EQ(game.prefs().getInt("RemoveAds"), 1);
        game.buy(kRemoveAds);
        game.step(2);
        // A consumable can be bought again once finished, but this unlock is owned for good, so a
        // second purchase is refused as a duplicate instead of being charged.
        EXPECT_EQ(game.listener->calls.back(), "failed " + kRemoveAds + " DuplicateTransaction");
    }
    {
        Launch game(dir.path() / "first", ledger, options);
        game.initialize();
        game.step(2);
        EXPECT_EQ(game.count("process " + kRemoveAds), 0) << "the same saved data has its receipt";
    }
    Launch fresh(dir.path() / "second", ledger, options);
    // Establishes that the new folder knows nothing of the unlock before the store starts, so the
    // value 1 further down can only come from the ledger.
    EXPECT_EQ(fresh.prefs().getInt("RemoveAds"), 0);
    fresh.initialize();
    fresh.step(2);
    EXPECT_EQ(fresh.count("process " + kRemoveAds), 1);
    EXPECT_EQ(fresh.prefs().getInt("RemoveAds"), 1);
    EXPECT_EQ(fresh.prefs().getInt("CoinsController"), 1000);

    // Asked for by the player, the store delivers it once more and then reports success.
    std::vector<bool> done;
    // The result arrives through a callback on a later frame. Unlike an ordinary start, an
    // explicit restore delivers the unlock even though this folder now has its receipt, which
    // raises the count from 1 to 2.
    fresh.listener->extensions->appleExtensions().restoreTransactions([&](bool ok) { done.push_back(ok); });
    EXPECT_TRUE(done.empty());
    fresh.step(2);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_EQ(fresh.count("process " + kRemoveAds), 2);
}

TEST(DesktopPurchasing, APurchaseCompletedWhileTheListenerIsGoneWaitsForTheNextOne) {
    TempDir dir;
    DesktopPurchasingOptions options;
    options.answer = Answer::Confirm;
    Launch game(dir.path() / "data", dir.path() / "purchases.db", options);
    game.initialize();
    game.buy(kCoins500);
    // The listener is destroyed before a frame has passed, so the purchase completes with nobody
    // to receive it. The store must notice that its reference is dead and keep the payment.
    auto gone = std::move(game.listener);
    gone.reset();  // its scene was unloaded
    game.listener = std::make_unique<GrantingListener>(game.prefs());
    game.step(3);
    // The new listener exists but the store has not been told of it, so the balance must still be
    // the starting 1000.
    EXPECT_EQ(game.prefs().getInt("CoinsController"), 1000);
    // Replacing the listener is enough to have the waiting payment delivered; the store is not
    // initialised a second time.
    game.store->setListener(game.listener->ref());
    game.step(2);
    EXPECT_EQ(game.count("process " + kCoins500), 1);
    EXPECT_EQ(game.prefs().getInt("CoinsController"), 1500);
}

TEST(DesktopPurchasing, ALedgerThatIsNotOneIsKeptAsideAndANewerOneIsLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        bool movedAside;
        std::string expected;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "no ledger here"; }, true,
         "initialized"},
        {"newer version",
         [](const fs::path& f) {
             // Begins with a valid ledger that holds a real payment, so that the check of the
             // coins shows the payment is truly held back and not just absent.
             PurchaseLedger::open(f).ledger->recordPaid(kCoins500, ProductType::Consumable);
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             // Delete mode leaves no write-ahead log beside the database, so the whole content
             // sits in the one file whose bytes are compared. The raised user_version then marks
             // it as written by a newer program.
             sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA user_version=9;", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         },
         false, "init failed PurchasingUnavailable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path ledger = dir.path() / "purchases.db";
        c.spoil(ledger);
        // Read before the launch, so it is the state that must survive, either in the file set
        // aside or in the untouched original.
        const std::string bytes = fileBytes(ledger);
        LogCapture log;
        Launch game(dir.path() / "data", ledger);
        game.initialize();
        ASSERT_EQ(game.listener->calls, std::vector<std::string>{c.expected});
        ASSERT_EQ(log.errors().size(), 1u);
        int aside = 0;
        // Files set aside carry a varying ending after a fixed prefix, so the folder is searched
        // by prefix.
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind("purchases.db.corrupt-", 0) == 0) {
                ++aside;
                EXPECT_EQ(fileBytes(e.path()), bytes) << "kept byte for byte";
            }
        EXPECT_EQ(aside, c.movedAside ? 1 : 0);
        if (!c.movedAside) {
            EXPECT_EQ(fileBytes(ledger), bytes) << "left untouched";
            // The reason has to be named in the log, because the listener only learns that
            // purchasing is unavailable.
            EXPECT_NE(log.errors()[0].find("newer version"), std::string::npos) << log.errors()[0];
            EXPECT_EQ(game.prefs().getInt("CoinsController"), 1000) << "its payment is not delivered";
        }
    }
}

TEST(DesktopPurchasing, SavedDataThatIsNotSavedSellsNothing) {
    TempDir dir;
    {
        // Closed at the end of the block, before the version is changed through a separate
        // connection.
        auto store = SqliteStore::open(dir.path() / "data");
        store->setInt("CoinsController", 1000);
    }
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() / "data" / "prefs.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version=9;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Launch game(dir.path() / "data", dir.path() / "purchases.db");
    // The precondition of the test: with an unknown version the saved data accepts no lasting
    // writes. A purchase could then be charged but its grant lost, so the store has to refuse to
    // start.
    ASSERT_TRUE(game.prefs().writesFailing());
    game.initialize();
    EXPECT_EQ(game.listener->calls, std::vector<std::string>{"init failed PurchasingUnavailable"});
}

TEST(DesktopPurchasing, TheConfirmationCoversTheGameAndShowsItsButtonsOnWideAndNarrowScreens) {
    TempDir dir;
    Launch game(dir.path() / "data", dir.path() / "purchases.db");
    game.initialize();
    game.buy(kCoins1500);
    // Long enough for the confirm button to become active, so that it is drawn in its usable
    // state.
    game.ctx->stepSeconds(0.6f);
    Display& display = *game.ctx->runtime().system<Display>();
    UiSystem& ui = *game.ctx->runtime().system<UiSystem>();
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        display.width = w;
        display.height = h;
        // The step lets the interface be laid out for the new display size before its draw list is
        // built.
        game.step();
        UiRaster raster(w, h, {0.6f, 0.6f, 0.6f, 1});
        raster.draw(ui.buildUiDrawList(display.size()));
        if (const char* out = std::getenv("VANTREL_UI_DUMP"))
            raster.writePng(std::string(out) + "/purchase_confirmation_" + std::to_string(w) + ".png");
        // The shade over everything, the card in the middle, the green button right of its middle.
        EXPECT_GT(raster.coverage(0, 0, w, h), 0.99f);
        // The offsets are set for a height of 1080 and scale with the height alone, since the card
        // keeps its proportions on wider screens. At 1280 x 720 they give 153 and 126, so the
        // pixel is (793, 486); at 2400 x 1080 it is (1430, 730).
        const Color buy = raster.at(w / 2 + h * 230 / 1080, h / 2 + h * 190 / 1080);
        EXPECT_GT(buy.g, buy.r + 0.2f) << buy.r << " " << buy.g << " " << buy.b;
    }
}

TEST(DesktopPurchasing, AScriptAnswersTheConfirmationByTappingItsButtonsAsAFingerWould) {
    TempDir dir;
    Launch game(dir.path() / "data", dir.path() / "purchases.db");
    game.initialize();
    std::string error;
    auto script = parseInputScript(
        "0.2 click PurchaseConfirm\n"  // too soon: the card just came up
        "0.8 click PurchaseConfirm\n",
        "buy.txt", error);
    ASSERT_TRUE(script) << error;
    ScriptedInputRunner runner(game.ctx->runtime(), std::move(*script));
    game.buy(kCoins1500);
    // Shared by both calls of the lambda below, so the second continues where the first stopped
    // and the script sees one unbroken timeline.
    float t = 0;
    const auto until = [&](float end) {
        for (; t < end; t += game.ctx->frameTime()) {
            // Input is fed in before the frame is stepped, so a tap that is due takes effect in
            // that same frame.
            runner.beforeFrame(t);
            game.step();
        }
    };
    // Stops between the two taps: the one at 0.2 has been made while the button was still
    // disabled, and the one at 0.8 is yet to come.
    until(0.5f);
    EXPECT_TRUE(game.store->asking()) << "the early tap bought nothing";
    // Leaves about 0.2 seconds after the second tap for the delivery, which comes on a later frame
    // than the click.
    until(1.0f);
    EXPECT_FALSE(game.store->asking());
    EXPECT_EQ(game.count("process " + kCoins1500), 1);
    EXPECT_EQ(game.prefs().getInt("CoinsController"), 2500);
}
