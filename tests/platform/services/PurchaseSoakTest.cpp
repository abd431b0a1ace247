#include "PurchaseRig.h"
#include "platform/services/SqliteStore.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace purchase_rig;

namespace {

// Purchases the suite's run makes; scripts/soak-purchases asks for more through the environment.
int soakTarget() {
    const char* text = std::getenv("VANTREL_SOAK_PURCHASES");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 20;
}

// The child: a game that buys random coin packs with every purchase confirmed, until the ledger
// holds `target` payments and all are granted. It is killed at any moment on the way.
[[noreturn]] void buyUntil(const fs::path& data, const fs::path& ledger, int target, unsigned seed) {
    DesktopPurchasingOptions options;
    options.answer = DesktopPurchasingOptions::Answer::Confirm;
    options.drawn = false;
    Launch game(data, ledger, options);
    game.initialize();
    std::mt19937 random(seed);
    const std::string packs[] = {kCoins500, kCoins1500, kCoins2500};
    for (;;) {
        if (!game.store->asking()) {
            const auto transactions = game.store->ledger()->transactions();
            const bool allGranted = std::all_of(transactions.begin(), transactions.end(), [](const auto& t) {
                return t.state == PurchaseLedger::State::Finished;
            });
            if (static_cast<int>(transactions.size()) >= target) {
                if (allGranted) ::_exit(0);
            } else {
                game.buy(packs[random() % 3]);
            }
        }
        game.step();
    }
}

}  // namespace

// Kill -9 at random moments while coin packs are bought, restarting until the wanted number is paid:
// afterwards every payment in the ledger is granted exactly once and nothing else is.
TEST(PurchaseSoak, KilledAtRandomMomentsWhileBuyingEveryPaymentIsGrantedExactlyOnce) {
    TempDir dir;
    const fs::path data = dir.path() / "data", ledger = dir.path() / "purchases.db";
    const int target = soakTarget();
    const char* seedText = std::getenv("VANTREL_SOAK_SEED");
    const unsigned seed =
        seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
    std::mt19937 random(seed);
    std::cout << "seed " << seed << " (VANTREL_SOAK_SEED replays it), " << target << " purchases\n";
    // A child lives a random time up to `span`, which follows the machine's pace: it grows while
    // children die before buying anything and shrinks while they buy many, so that each lives for its
    // start-up and a few purchases and kills land in the start-up, the initialisation's redelivery
    // and the buying alike.
    double span = 20000;  // microseconds
    int kills = 0, paidUngranted = 0, grantedUntold = 0, progress = 0;
    for (int run = 0;; ++run) {
        ASSERT_LT(run, 100 * target) << "no progress";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) buyUntil(data, ledger, target, seed + static_cast<unsigned>(run));
        std::uniform_int_distribution<int> killAfterUs(0, static_cast<int>(span));
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
            break;
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed";
            break;
        }
        ++kills;
        // What the kill left between the payment and the ledger's last word.
        if (!fs::exists(ledger)) {
            span *= 1.3;
            continue;
        }
        auto store = SqliteStore::open(data);
        const auto transactions = PurchaseLedger::open(ledger).ledger->transactions();
        int finished = 0;
        for (const auto& t : transactions) {
            if (t.state == PurchaseLedger::State::Paid)
                ++(store->hasReceipt(t.id) ? grantedUntold : paidUngranted);
            finished += t.state == PurchaseLedger::State::Finished;
        }
        const int now = static_cast<int>(transactions.size()) + finished;
        if (now - progress == 0) span *= 1.3;
        if (now - progress > 10) span /= 1.3;
        progress = now;
    }
    std::cout << kills << " kills; " << paidUngranted << " left a payment not granted, " << grantedUntold
              << " a grant the ledger had not heard of\n";

    // One more start delivers whatever the last kill left paid and not granted.
    Launch game(data, ledger);
    game.initialize();
    game.step(3);
    const auto transactions = game.store->ledger()->transactions();
    EXPECT_GE(static_cast<int>(transactions.size()), target);
    int expected = 1000;
    for (const auto& t : transactions) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(t.state, PurchaseLedger::State::Finished);
        EXPECT_EQ(game.prefs().getInt("Grants." + t.id), 1);
        expected += packCoins(t.product);
    }
    int grants = 0;
    for (const auto& e : game.prefs().entries()) grants += e.key.rfind("Grants.", 0) == 0;
    EXPECT_EQ(grants, static_cast<int>(transactions.size())) << "no grant without a payment";
    EXPECT_EQ(game.prefs().getInt("CoinsController"), expected);
}
